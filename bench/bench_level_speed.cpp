// Every level of the catalogue played headless with its committed winning taps
// (tests/e2e/data/solutions.json), the process held to one processor core: game seconds played
// per wall second from the end of the first frame (the scene is loaded and running) to the win. The table
// shows the worst level's factor (goal >= 300x), the median, and which level is worst; each level's own
// factor is a counter.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/levelcheck/level_check.h"
#include "app/replay/replay_player.h"
#include "game/LevelManager.h"
#include "platform/engine.h"

namespace {

// Holds the process to the core it is running on, as `taskset -c N` would.
bool PinToOneCore() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

struct LevelSpeed {
  int level = 0;
  double factor = 0;
};

void BM_EveryLevelRealTimeFactor(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  const kb::app::SolutionsLoad loaded = kb::app::LoadSolutions(KB_SOLUTIONS_FILE);
  if (!loaded.error.empty() || loaded.solutions.empty()) {
    state.SkipWithError(("no solutions: " + loaded.error).c_str());
    return;
  }
  if (!PinToOneCore()) {
    state.SkipWithError("cannot hold the process to one core");
    return;
  }
  std::vector<LevelSpeed> speeds;
  for (auto _ : state) {
    speeds.clear();
    for (const kb::app::Solution& solution : loaded.solutions) {
      double firstFrameEnded = 0, gameSeconds = 0;
      bool won = false;
      std::chrono::steady_clock::time_point started;
      const kb::app::Playback played =
          kb::app::PlayBack(solution.replay, KB_ASSETS_DIR, [&](uint64_t frame, kb::Engine& engine) {
            if (frame == 1) {
              started = std::chrono::steady_clock::now();
              firstFrameEnded = engine.clock().time;
            }
            LevelManager* levels = LevelManager::instance.Get();
            won = levels && levels->currentLevelState == LevelState::Ended &&
                  levels->completedMultiplier() != 0;
            gameSeconds = engine.clock().time - firstFrameEnded;
            return !won;
          });
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (!played.error.empty() || !won) {
        state.SkipWithError(
            ("level " + std::to_string(solution.levelNumber) + " was not won: " + played.error).c_str());
        return;
      }
      speeds.push_back({solution.levelNumber, gameSeconds / wall});
    }
  }
  for (const LevelSpeed& s : speeds) state.counters["level_" + std::to_string(s.level)] = s.factor;
  std::sort(speeds.begin(), speeds.end(),
            [](const LevelSpeed& a, const LevelSpeed& b) { return a.factor < b.factor; });
  state.counters["worst_factor"] = speeds.front().factor;
  state.counters["worst_level"] = speeds.front().level;
  const size_t n = speeds.size();
  state.counters["median_factor"] =
      n % 2 ? speeds[n / 2].factor : (speeds[n / 2 - 1].factor + speeds[n / 2].factor) / 2;
  kb::Log::ResetSink();
}
BENCHMARK(BM_EveryLevelRealTimeFactor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
