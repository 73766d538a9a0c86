// What the player waits for between two levels: the scene loaded again and the level assembled
// (every component created, the course built from the catalogue on the first frame), as a share
// of one 60 fps frame. Measured for the first level and for the longest one of the catalogue.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "run_folder.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SceneReload(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    kb::bench::RunFolder data("kb-bench-level-load");
    kb::PrefsStore(data.path()).SetInt("UserLevel", static_cast<int>(state.range(0)));
    kb::EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = data.path();
    options.seed = 1;
    kb::Engine engine(options);
    if (!engine.LoadSceneNow(0).ok()) {
      state.SkipWithError("the shipped scene did not load");
      return;
    }
    for (int i = 0; i < 3; ++i)
      engine.Frame(static_cast<float>(kFrameSeconds));  // templates cached, as in play
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    double cpuSeconds = 0;
    for (auto _ : state) {
      const auto start = Clock::now();
      const double cpuStart = ProcessCpuSeconds();
      const kb::LoadResult loaded = engine.LoadSceneNow(0);
      engine.Frame(static_cast<float>(kFrameSeconds));  // the first frame assembles the level
      total += Clock::now() - start;
      cpuSeconds += ProcessCpuSeconds() - cpuStart;
      if (!loaded.ok()) {
        state.SkipWithError(loaded.error.c_str());
        break;
      }
    }
    const double seconds =
        std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
    state.counters["frame_share"] = seconds / kFrameSeconds;
    // The wall time includes any wait for the disk (preference writes go to SQLite's write-ahead
    // log, synced at its checkpoints); this is the share the processor spends.
    state.counters["cpu_frame_share"] = cpuSeconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    engine.Shutdown();
  }
  kb::Log::ResetSink();
}
BENCHMARK(SceneReload)->Name("SceneReload/level")->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
