// One engine frame with 1,000 objects, each with a component whose per-frame hook does nothing:
// the cost the engine adds per object and frame before any game logic. A second run adds a
// repeating call by operation name and a waiting routine to each object, and counts what steady
// frames allocate (the target is none). A third adds the diagnostics: the paced collector with a
// slice in every frame, and both overlays on their labels, shown. The last one times the slices
// themselves.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "bench/counting_allocator.h"
#include "diagnostics/FPSDisplay.h"
#include "diagnostics/GarbageManager.h"
#include "diagnostics/MemoryProfilerDisplay.h"
#include "platform/engine.h"
#include "platform/memory.h"
#include "platform/ui.h"

using kb::bench::allocations;

namespace {

class Idle : public kb::Component {
  KB_COMPONENT(Idle)

 protected:
  void Update() override {}
};

KB_REGISTER(Idle, s) {}

class Ticking : public kb::Component {
  KB_COMPONENT(Ticking)

 public:
  void TickEveryFrame() {}

 protected:
  void Update() override {}
};

KB_REGISTER(Ticking, s) {
  s.Operation("TickEveryFrame", &Ticking::TickEveryFrame);
}

kb::Routine WaitAndWait() {
  for (;;) {
    co_await kb::NextFrame{};
    co_await kb::Seconds{0.01f};
  }
}

// A quiet engine for one benchmark run; `run` gets the engine and the object count.
template <class Run>
void WithEngine(benchmark::State& state, Run run) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    kb::EngineOptions options;
    options.seed = 1;
    kb::Engine engine(options);
    const int objects = static_cast<int>(state.range(0));
    run(engine, objects);
    state.SetItemsProcessed(state.iterations() * objects);
  }
  kb::Log::ResetSink();
}

void AddTickingObjects(int objects) {
  for (int i = 0; i < objects; ++i) {
    auto& t = kb::GameObject::Create("ticking").AddComponent<Ticking>();
    t.InvokeRepeating("TickEveryFrame", 0.0f, 0.01f);
    t.StartCoroutine(WaitAndWait());
  }
}

// Steady frames, with the allocations they make counted.
void RunCountingAllocations(benchmark::State& state, kb::Engine& engine) {
  const uint64_t slicesBefore = kb::Memory::stats().slices;
  const long before = allocations.load();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / frames;
  state.counters["slices/frame"] = static_cast<double>(kb::Memory::stats().slices - slicesBefore) / frames;
}

// A label of the overlay's tree, carrying the given component.
kb::Text& AddLabel(kb::Transform& overlay, const char* name) {
  kb::GameObject& o = kb::GameObject::Create(name);
  o.transform().SetParent(&overlay);
  o.AddComponent<kb::RectTransform>();
  return o.AddComponent<kb::Text>();
}

void BM_Frame(benchmark::State& state) {
  WithEngine(state, [&](kb::Engine& engine, int objects) {
    for (int i = 0; i < objects; ++i) kb::GameObject::Create("idle").AddComponent<Idle>();
    engine.Frame(1.0f / 60.0f);  // the Start phase, once
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
  });
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithCallsAndRoutines(benchmark::State& state) {
  WithEngine(state, [&](kb::Engine& engine, int objects) {
    AddTickingObjects(objects);
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);  // Start, and the lists at full size
    RunCountingAllocations(state, engine);
  });
}
BENCHMARK(BM_FrameWithCallsAndRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every frame a slice (a 1 ms wait is over by the next frame) and a play-time label; a frame-rate
// reading every half second and a memory reading every two. The labels have no canvas: this
// measures the diagnostics, not the interface's layout.
void BM_FrameWithCollectorAndOverlays(benchmark::State& state) {
  WithEngine(state, [&](kb::Engine& engine, int objects) {
    AddTickingObjects(objects);
    auto& collector = kb::GameObject::Create("collector").AddComponent<Brintle::Core::GarbageManager>();
    collector.garbageCollectionDelay = 0.001f;
    kb::GameObject& overlay = kb::GameObject::Create("overlay");
    overlay.AddComponent<kb::RectTransform>();
    kb::Text& fps = AddLabel(overlay.transform(), "fps");
    fps.gameObject().AddComponent<FPSDisplay>().PlayTimeText = AddLabel(overlay.transform(), "play time");
    AddLabel(overlay.transform(), "memory").gameObject().AddComponent<MemoryProfilerDisplay>();
    // Past the statistics' start and a few of every reading, so each label has held its longest text.
    for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60.0f);
    RunCountingAllocations(state, engine);
  });
}
BENCHMARK(BM_FrameWithCollectorAndOverlays)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What a collection slice costs per destroyed object (an object with two components, and its
// child): how many objects a slice of a given budget gets through.
void BM_CollectionSlice(benchmark::State& state) {
  WithEngine(state, [&](kb::Engine&, int objects) {
    const kb::PacedCollection pacing = kb::PacedCollection::Begin();
    for (auto _ : state) {
      state.PauseTiming();
      for (int i = 0; i < objects; ++i) {
        kb::GameObject& o = kb::GameObject::Create("piece");
        o.AddComponent<Idle>();
        o.AddComponent<Ticking>();
        kb::GameObject::Create("child").transform().SetParent(&o.transform());
        kb::Object::DestroyImmediate(o);
      }
      state.ResumeTiming();
      kb::Memory::CollectIncremental(UINT64_MAX);
    }
  });
}
// 500 objects and their 500 children a run.
BENCHMARK(BM_CollectionSlice)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
