// The advertising controller in steady play: its gap timer, the connectivity check every 2 s and
// the ad network's overlay and banner strip, per frame, with what the frames allocate counted.
// One run with the banner showing between ads, one while a full-screen ad counts down.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ads/AdsManager.h"
#include "bench/counting_allocator.h"
#include "bench/run_folder.h"
#include "platform/engine.h"

using kb::bench::allocations;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void StepSeconds(kb::Engine& engine, float seconds) {
  for (float t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
}

// The shipped ad settings on a quiet headless engine, the controller up and the banner shown.
template <class Run>
void WithControllerUp(Run run) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    kb::bench::RunFolder data("kickback-bench-ads");
    kb::EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = data.path();
    options.seed = 1;
    kb::Engine engine(options);
    AdsManager::ResetRun();
    AdsManager& ads = kb::GameObject::Create("AdsManager").AddComponent<AdsManager>();
    ads.adsGapTime = 30;
    StepSeconds(engine, 2.0f);
    AdsManager::ShowAndAllowBanner();
    StepSeconds(engine, 5.0f);
    run(engine, ads);
  }
  kb::Log::ResetSink();
}

void CountSteadyFrames(benchmark::State& state, kb::Engine& engine) {
  const long before = allocations.load();
  for (auto _ : state) engine.Frame(kFrame);
  state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / state.iterations();
}

void BM_AdsBetweenAds(benchmark::State& state) {
  WithControllerUp([&](kb::Engine& engine, AdsManager&) { CountSteadyFrames(state, engine); });
}
BENCHMARK(BM_AdsBetweenAds)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A rewarded video of 30 s counting down over the game.
void BM_AdsWhileAnAdShows(benchmark::State& state) {
  WithControllerUp([&](kb::Engine& engine, AdsManager& ads) {
    ads.ShowRewardedAd([](bool) {});
    StepSeconds(engine, 0.1f);
    CountSteadyFrames(state, engine);
  });
}
BENCHMARK(BM_AdsWhileAnAdShows)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// One paid banner impression as the controller reports it at every refresh of the banner: an
// event to the mobile-analytics stand-in, an event and a revenue record to the attribution one,
// each written to its file in the run's data folder.
void BM_BannerImpressionReport(benchmark::State& state) {
  WithControllerUp([&](kb::Engine&, AdsManager&) {
    const kb::AdSignal<std::string, kb::AdInfo>& paid = kb::AdService::Get().banner.revenuePaid;
    const kb::AdInfo info{"kb-banner-android-0001", "BANNER", "Meta Audience Network", 0.0004};
    paid.Raise(info.adUnitIdentifier, info);
    const long before = allocations.load();
    for (auto _ : state) paid.Raise(info.adUnitIdentifier, info);
    state.counters["allocs/impression"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  });
}
BENCHMARK(BM_BannerImpressionReport)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
