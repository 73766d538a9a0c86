// The window's flight recorder (`kickback --dev`) on a typical level played by the autoplay bot,
// headless: the heap allocations of steady play frames with the recorder listening (input noted,
// frames counted), apart from the frames that also take a state hash (one in 60).
#include <benchmark/benchmark.h>

#include <string>

#include "app/autoplay/level_watch.h"
#include "app/bot/autoplay_bot.h"
#include "app/headless_session.h"
#include "app/replay/state_hash.h"
#include "counting_allocator.h"
#include "devtools/flight_recorder.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "run_folder.h"

using kb::bench::allocations;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kTypicalLevel = 5;
constexpr uint64_t kMaxFrames = 60 * 60 * 5;

void FlightRecorderInPlay(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  long steadyAllocations = 0, steadyFrames = 0, hashAllocations = 0, hashFrames = 0;
  for (auto _ : state) {
    kb::bench::RunFolder data("kb-bench-flight");
    kb::PrefsStore(data.path()).SetInt("UserLevel", kTypicalLevel);
    kb::devtools::FlightRecorder recorder;
    recorder.Begin(data.path(), 1u, "", kFrameSeconds);
    kb::app::HeadlessSession session({KB_ASSETS_DIR, data.path(), 1u, ""});
    if (!session.ok()) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    recorder.Watch(session.engine());
    kb::app::AutoplayBot bot;
    kb::app::LevelWatch watch;
    bool won = false;
    while (!won && session.frames() < kMaxFrames) {
      bot.BeforeFrame(session.frames() + 1);
      const bool inPlay = watch.state() == LevelState::InPlay;
      const long before = allocations.load();
      if (!session.Step(kFrameSeconds)) break;
      const kb::app::LevelWatch::Change change = watch.AfterFrame();
      recorder.AfterFrame(session.engine());
      // The frame and the recorder after it (the bot's own looking around is before `before`).
      const long counted = allocations.load() - before;
      if (inPlay && change == kb::app::LevelWatch::Change::None) {
        if (session.frames() % kb::app::kHashEveryFrames == 0) {
          hashAllocations += counted;
          ++hashFrames;
        } else {
          steadyAllocations += counted;
          ++steadyFrames;
        }
      }
      won = change == kb::app::LevelWatch::Change::Won;
    }
    if (!won) {
      state.SkipWithError(("the bot did not win level " + std::to_string(kTypicalLevel)).c_str());
      break;
    }
  }
  if (steadyFrames > 0)
    state.counters["allocs_per_play_frame"] = static_cast<double>(steadyAllocations) / steadyFrames;
  if (hashFrames > 0)
    state.counters["allocs_per_hash_frame"] = static_cast<double>(hashAllocations) / hashFrames;
  kb::Log::ResetSink();
}
BENCHMARK(FlightRecorderInPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
