// A thousand levels of the shipped scene, with its paced collector on: every level loads the
// scene afresh, plays a second, destroys 200 objects (which wait in the release queue, as the
// collector's first slice is 5 s away) and plays another second. The heap in use after the
// first 10 levels and after 1,010 shows whether memory stays flat; the queue is empty at every
// load, so no reload waits for slices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/engine.h"
#include "platform/memory.h"
#include "run_folder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kMegabyte = 1024.0 * 1024.0;

const kb::bench::RunFolder& DataFolder() {
  static const kb::bench::RunFolder folder("kb-bench-levels");
  return folder;
}

struct Level {
  size_t pendingAtLoad = 0;  // releases still queued just after the load
  size_t pendingAtEnd = 0;   // queued when the level ends
};

Level PlayLevel(kb::Engine& engine) {
  Level level;
  if (!engine.LoadSceneNow(0).ok()) std::abort();
  level.pendingAtLoad = kb::Memory::pendingReleases();
  for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
  for (int i = 0; i < 200; ++i) kb::Object::Destroy(kb::GameObject::Create("debris"));
  for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
  level.pendingAtEnd = kb::Memory::pendingReleases();
  return level;
}

void BM_ThousandLevels(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    kb::Engine engine({.assetsRoot = KB_ASSETS_DIR, .dataDir = DataFolder().path(), .seed = 1u});
    for (int i = 0; i < 10; ++i) PlayLevel(engine);
    const uint64_t warm = kb::Memory::allocatedBytes();
    size_t mostPendingAtLoad = 0;
    size_t leastPendingAtEnd = SIZE_MAX;
    for (auto _ : state) {
      const Level level = PlayLevel(engine);
      mostPendingAtLoad = std::max(mostPendingAtLoad, level.pendingAtLoad);
      leastPendingAtEnd = std::min(leastPendingAtEnd, level.pendingAtEnd);
    }
    const uint64_t after = kb::Memory::allocatedBytes();
    state.counters["MB@10"] = static_cast<double>(warm) / kMegabyte;
    state.counters["MB@end"] = static_cast<double>(after) / kMegabyte;
    state.counters["growthKB"] = (static_cast<double>(after) - static_cast<double>(warm)) / 1024.0;
    state.counters["queuedAtLoad"] = static_cast<double>(mostPendingAtLoad);
    state.counters["queuedAtEnd"] = static_cast<double>(leastPendingAtEnd);
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_ThousandLevels)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
