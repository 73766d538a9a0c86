// One engine frame with 1,000 objects, each with a component whose per-frame hook does nothing:
// the cost the engine adds per object and frame before any game logic. A second run adds a
// repeating call by operation name and a waiting routine to each object, and counts what steady
// frames allocate (the target is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocator. GCC 12 inlines them at -O3 and then takes the
// free() in our delete for a mismatch with the built-in new it had in mind; it is not one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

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

void BM_Frame(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    kb::EngineOptions options;
    options.seed = 1;
    kb::Engine engine(options);
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) kb::GameObject::Create("idle").AddComponent<Idle>();
    engine.Frame(1.0f / 60.0f);  // the Start phase, once
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * objects);
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithCallsAndRoutines(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    kb::EngineOptions options;
    options.seed = 1;
    kb::Engine engine(options);
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
      auto& t = kb::GameObject::Create("ticking").AddComponent<Ticking>();
      t.InvokeRepeating("TickEveryFrame", 0.0f, 0.01f);
      t.StartCoroutine(WaitAndWait());
    }
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);  // Start, and the lists at full size
    const long before = allocations.load();
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.counters["allocs/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * objects);
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_FrameWithCallsAndRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
