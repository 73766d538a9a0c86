// One engine frame with 1,000 objects, each with a component whose per-frame hook does nothing:
// the cost the engine adds per object and frame before any game logic.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

namespace {

class Idle : public kb::Component {
  KB_COMPONENT(Idle)

 protected:
  void Update() override {}
};

KB_REGISTER(Idle, s) {}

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

}  // namespace

BENCHMARK_MAIN();
