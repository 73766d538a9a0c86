// The window's tools (`kickback --dev`) on a typical level played by the autoplay bot, headless:
// the heap allocations of steady play frames with the flight recorder listening (input noted,
// frames counted), apart from the frames that also take a state hash (one in 60); and the same
// with the inspector's log and analytics lists listening as well, as --dev has them from launch
// with the inspector closed; and with the live reload looking at the assets folder too.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/replay/state_hash.h"
#include "bot_level.h"
#include "devtools/event_lines.h"
#include "devtools/flight_recorder.h"
#include "devtools/live_reload.h"
#include "devtools/log_lines.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kTypicalLevel = 5;

enum class Tools { Recorder, RecorderAndLists, RecorderListsAndReload };

void ToolsInPlay(benchmark::State& state, Tools tools) {
  const bool lists = tools != Tools::Recorder;
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  long steadyAllocations = 0, steadyFrames = 0, hashAllocations = 0, hashFrames = 0;
  for (auto _ : state) {
    kb::devtools::FlightRecorder recorder;
    std::unique_ptr<kb::devtools::LogLines> logLines;
    std::unique_ptr<kb::devtools::EventLines> eventLines;
    std::unique_ptr<kb::devtools::LiveReload> reload;
    kb::bench::BotLevelHooks hooks;
    hooks.beforeStart = [&](const std::filesystem::path& data) {
      recorder.Begin(data, 1u, "", kFrameSeconds);
      if (!lists) return;
      logLines = std::make_unique<kb::devtools::LogLines>();
      eventLines = std::make_unique<kb::devtools::EventLines>();
      if (tools == Tools::RecorderListsAndReload)
        reload = std::make_unique<kb::devtools::LiveReload>(KB_ASSETS_DIR, nullptr);
    };
    hooks.started = [&](kb::Engine& engine) { recorder.Watch(engine); };
    hooks.afterFrame = [&](kb::Engine& engine) {
      recorder.AfterFrame(engine);
      if (reload) reload->AfterFrame(engine);
    };
    hooks.steadyFrame = [&](uint64_t frame, long allocations) {
      if (frame % kb::app::kHashEveryFrames == 0) {
        hashAllocations += allocations;
        ++hashFrames;
      } else {
        steadyAllocations += allocations;
        ++steadyFrames;
      }
    };
    const kb::bench::BotLevelRun run = kb::bench::PlayLevelWithBot("kb-bench-flight", kTypicalLevel, hooks);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
  }
  if (steadyFrames > 0)
    state.counters["allocs_per_play_frame"] = static_cast<double>(steadyAllocations) / steadyFrames;
  if (hashFrames > 0)
    state.counters["allocs_per_hash_frame"] = static_cast<double>(hashAllocations) / hashFrames;
  kb::Log::ResetSink();
}

void FlightRecorderInPlay(benchmark::State& state) {
  ToolsInPlay(state, Tools::Recorder);
}
void RecorderAndInspectorListsInPlay(benchmark::State& state) {
  ToolsInPlay(state, Tools::RecorderAndLists);
}
void RecorderListsAndLiveReloadInPlay(benchmark::State& state) {
  ToolsInPlay(state, Tools::RecorderListsAndReload);
}
BENCHMARK(FlightRecorderInPlay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RecorderAndInspectorListsInPlay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RecorderListsAndLiveReloadInPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
