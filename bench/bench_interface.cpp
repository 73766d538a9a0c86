// The interface's per-frame costs: many running tweens, and the shipped scene's interface tree
// laid out, hit-tested and walked for drawing. Each run counts what its steady frames allocate
// (the target is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/counting_allocator.h"
#include "bench/run_folder.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

using kb::bench::allocations;

namespace {

// Call this after the timed loop, with before read just ahead of it, so that setup is not counted.
// For example, 50 allocations over 200 iterations report 0.25.
void CountPerIteration(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_FrameWithTweens(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    // The inner block destroys the engine before the log sink is reset, so messages from its
    // teardown are still swallowed.
    kb::EngineOptions options;
    options.seed = 1;
    kb::Engine engine(options);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      kb::Transform& t = kb::GameObject::Create("box").transform();
      // Long enough to run through the whole benchmark.
      kb::Tweens::Scale(t, 2.0f, 1e6f).OnComplete([] {});
      kb::Tweens::MoveY(t, 5.0f, 1e6f).SetEase(kb::Ease::Linear);
    }
    // Warm-up frames, so that first-frame work and early list growth fall outside the allocation
    // count.
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
    const long before = allocations.load();
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    CountPerIteration(state, before);
    // Each object carries two tweens, a scale and a move: an argument of 500 means 1,000 items per
    // frame.
    state.SetItemsProcessed(state.iterations() * count * 2);
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_FrameWithTweens)->Arg(500)->Unit(benchmark::kMicrosecond);

// The shipped scene past its splash, on the pre-play menu.
struct ShippedScene {
  // Declared before the engine, so it is destroyed after it, and the data folder outlives the
  // engine that was given its path.
  kb::bench::RunFolder folder{"kickback-bench-interface"};
  std::unique_ptr<kb::Engine> engine;
  ShippedScene() {
    kb::EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = folder.path();
    options.seed = 1;
    engine = std::make_unique<kb::Engine>(options);
    engine->LoadSceneNow(0);
    // 6 × 60 frames of 1/60 s make six seconds of game time.
    for (int i = 0; i < 6 * 60; ++i) engine->Frame(1.0f / 60.0f);
  }
};

void BM_InterfaceLayout(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    ShippedScene scene;
    kb::UISystem& ui = kb::UISystem::Current();
    // One uncounted pass first, so that storage set up by the first layout is not charged to the
    // steady ones. No engine frame runs between passes, so the loop times layout by itself.
    ui.LayoutAll();
    const long before = allocations.load();
    for (auto _ : state) ui.LayoutAll();
    CountPerIteration(state, before);
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_InterfaceLayout)->Unit(benchmark::kMicrosecond);

void BM_InterfaceHitTest(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    ShippedScene scene;
    kb::UISystem& ui = kb::UISystem::Current();
    ui.Raycast({540, 960});
    const long before = allocations.load();
    // The result is otherwise unused; DoNotOptimize keeps the compiler from discarding it.
    for (auto _ : state) benchmark::DoNotOptimize(ui.Raycast({540, 960}));
    CountPerIteration(state, before);
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_InterfaceHitTest)->Unit(benchmark::kMicrosecond);

void BM_InterfaceDrawList(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    ShippedScene scene;
    kb::UISystem& ui = kb::UISystem::Current();
    std::vector<kb::UIDrawItem> items;
    ui.CollectDrawList(items);
    const long before = allocations.load();
    // The vector from the warm-up call is reused, so the capacity it has already grown carries
    // over into the counted calls.
    for (auto _ : state) ui.CollectDrawList(items);
    CountPerIteration(state, before);
    // Size after the last call, reported so that the time can be related to how much was
    // collected.
    state.counters["items"] = static_cast<double>(items.size());
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_InterfaceDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
