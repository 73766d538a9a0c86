// What start-up costs the shipped scene: `kickback headless --frames 0` (the engine made, the
// scene loaded and every object created, then a clean quit) timed from outside, spawn to exit,
// with the process's peak resident memory, against the same run on an empty scene in the same
// assets folder. The difference is the scene's own start-up, so the figure holds from machine to
// machine; runs alternate, and each figure is the median of its runs. The processor time the
// runs took (user and system) is given beside the wall time: on a busy machine it is the steadier.
//
// KB_BENCH_KICKBACK names another binary to measure (an older build, to compare with).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 21;
constexpr double kMiB = 1024.0 * 1024.0;

struct Run {
  double ms = 0;
  double cpuMs = 0;  // user and system time: what the run itself cost, whatever else the machine does
  double peakMiB = 0;
  bool ok = false;
};

Run Start(const std::string& binary, const fs::path& assets, const std::string& scene, const fs::path& data) {
  std::vector<std::string> words = {binary,    "headless", "--frames",   "0",
                                    "--seed",  "1",        "--assets",   assets.string(),
                                    "--scene", scene,      "--data-dir", data.string()};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  Run run;
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  run.peakMiB = static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;  // ru_maxrss is in KiB
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_StartUp(benchmark::State& state) {
  const char* other = std::getenv("KB_BENCH_KICKBACK");
  const std::string binary = other && *other ? other : KB_KICKBACK_PATH;
  kb::bench::RunFolder folder("kb-bench-startup");
  // The shipped assets with the empty scene beside the shipped one (a scene may not come from
  // outside its assets folder).
  const fs::path assets = folder.path() / "assets";
  fs::copy(KB_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::copy_file(KB_EMPTY_SCENE, assets / "scenes" / "bench_empty.json");
  std::vector<double> shippedMs, emptyMs, shippedCpu, emptyCpu, shippedMiB, emptyMiB;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const fs::path data = folder.path() / ("data" + std::to_string(i));
      const Run shipped = Start(binary, assets, "scenes/game.json", data / "shipped");
      const Run empty = Start(binary, assets, "scenes/bench_empty.json", data / "empty");
      if (!shipped.ok || !empty.ok) {
        state.SkipWithError(("`" + binary + " headless --frames 0` did not run cleanly").c_str());
        return;
      }
      shippedMs.push_back(shipped.ms);
      emptyMs.push_back(empty.ms);
      shippedCpu.push_back(shipped.cpuMs);
      emptyCpu.push_back(empty.cpuMs);
      shippedMiB.push_back(shipped.peakMiB);
      emptyMiB.push_back(empty.peakMiB);
    }
  }
  state.counters["shipped_ms"] = Median(shippedMs);
  state.counters["empty_ms"] = Median(emptyMs);
  state.counters["scene_ms"] = Median(shippedMs) - Median(emptyMs);
  state.counters["shipped_cpu_ms"] = Median(shippedCpu);
  state.counters["empty_cpu_ms"] = Median(emptyCpu);
  state.counters["scene_cpu_ms"] = Median(shippedCpu) - Median(emptyCpu);
  state.counters["shipped_peak_MiB"] = Median(shippedMiB);
  state.counters["empty_peak_MiB"] = Median(emptyMiB);
  state.counters["scene_peak_MiB"] = Median(shippedMiB) - Median(emptyMiB);
}
BENCHMARK(BM_StartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
