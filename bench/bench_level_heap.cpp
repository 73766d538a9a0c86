// What the steady frames of every catalogue level allocate, counted at the C allocator (malloc,
// so Bullet's own allocations count too): each committed winning run (tests/e2e/data) is played
// again headless, and the frames while the level is in play are counted (the frames that start
// or end play set up and tear down: not steady), the allocations of the thread that runs them
// (the analytics' worker has its own). The figure is the worst level's allocations
// per steady frame; the log lists every level.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/autoplay/level_watch.h"
#include "app/levelcheck/level_check.h"
#include "app/replay/replay_player.h"
#include "counting_allocator.h"
#include "platform/engine.h"

using kb::bench::threadAllocations;

namespace {

struct LevelHeap {
  long allocations = 0, frames = 0;
  double PerFrame() const {
    return frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  }
};

LevelHeap PlaySteady(const kb::app::Solution& solution, std::string& error) {
  LevelHeap heap;
  kb::app::LevelWatch watch;
  long last = threadAllocations;
  const kb::app::Playback played =
      kb::app::PlayBack(solution.replay, KB_ASSETS_DIR, [&](uint64_t, kb::Engine&) {
        const long during = threadAllocations - last;
        const bool inPlay = watch.state() == LevelState::InPlay;
        const kb::app::LevelWatch::Change change = watch.AfterFrame();
        if (inPlay && change == kb::app::LevelWatch::Change::None && watch.state() == LevelState::InPlay) {
          heap.allocations += during;
          ++heap.frames;
        }
        last = threadAllocations;
        return change != kb::app::LevelWatch::Change::Won && change != kb::app::LevelWatch::Change::Failed;
      });
  error = played.error;
  return heap;
}

void SteadyFrameAllocations(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  const kb::app::SolutionsLoad loaded = kb::app::LoadSolutions(KB_SOLUTIONS_FILE);
  if (!loaded.error.empty()) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  double worst = -1;
  int worstLevel = 0;
  long frames = 0;
  for (auto _ : state) {
    for (const kb::app::Solution& solution : loaded.solutions) {
      std::string error;
      const LevelHeap heap = PlaySteady(solution, error);
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      std::printf("level %2d: %8.3f allocations per steady frame (%ld frames)\n", solution.levelNumber,
                  heap.PerFrame(), heap.frames);
      frames += heap.frames;
      if (heap.PerFrame() > worst) {
        worst = heap.PerFrame();
        worstLevel = solution.levelNumber;
      }
    }
  }
  state.counters["allocs_per_steady_frame_worst"] = worst;
  state.counters["worst_level"] = worstLevel;
  state.counters["steady_frames"] = static_cast<double>(frames);
  kb::Log::ResetSink();
}
BENCHMARK(SteadyFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
