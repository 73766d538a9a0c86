// The autoplay bot on a typical level of the shipped game, headless: game seconds played per
// wall second from the level's load to its win (the real-time factor), and the heap allocations
// of the engine's frames while the level is in play (the bot's own looking around not counted).
// And the bot through the whole catalogue on three seeds: the longest the gun stayed within half
// a metre of one spot while taps were made (a gun held somewhere, shot after shot).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/autoplay/autoplay.h"
#include "bot_level.h"
#include "platform/engine.h"

namespace {

constexpr int kTypicalLevel = 5;  // a few blocks with enemies: neither the first nor the longest

void Autoplay(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  double gameSeconds = 0, wallSeconds = 0;
  long playAllocations = 0, playFrames = 0;
  int wins = 0;
  kb::bench::BotLevelHooks hooks;
  hooks.steadyFrame = [&](uint64_t, long allocations) {
    playAllocations += allocations;
    ++playFrames;
  };
  for (auto _ : state) {
    const kb::bench::BotLevelRun run = kb::bench::PlayLevelWithBot("kb-bench-autoplay", kTypicalLevel, hooks);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    wallSeconds += run.wallSeconds;
    gameSeconds += run.gameSeconds;
    ++wins;
  }
  if (wins > 0) {
    state.counters["realtime_factor"] = gameSeconds / wallSeconds;
    state.counters["game_seconds_per_level"] = gameSeconds / wins;
    state.counters["allocs_per_play_frame"] =
        playFrames > 0 ? static_cast<double>(playAllocations) / static_cast<double>(playFrames) : 0.0;
  }
  kb::Log::ResetSink();
}
BENCHMARK(Autoplay)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kCatalogueLevels = 24;
constexpr uint32_t kStillnessSeeds = 3;

void Stillness(benchmark::State& state) {
  double longest = 0;
  for (auto _ : state) {
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (uint32_t seed = 1; seed <= kStillnessSeeds; ++seed) {
      kb::app::AutoplayRun run;
      run.levels = kCatalogueLevels;
      run.seed = seed;
      run.assetsRoot = KB_ASSETS_DIR;
      const kb::app::AutoplayResult result = kb::app::RunAutoplay(run, quiet ? quiet : stdout);
      if (result.exitCode != 0) {
        state.SkipWithError(("seed " + std::to_string(seed) + ": " + result.failure).c_str());
        break;
      }
      longest = std::max(longest, result.longestStill);
    }
    if (quiet) std::fclose(quiet);
  }
  state.counters["longest_still_game_s"] = longest;
}
BENCHMARK(Stillness)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
