// The game's window minimised while its loop stalls (the desktop stops drawing a hidden window):
// the time away is the wall clock's, however few frames ran meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ads/AdsManager.h"
#include "app/window_presenter.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/services/ads/simulated_ad_network.h"
#include "support/temp_dir.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

// SDL copies the event into its queue, so the local may go at once. It takes effect when a later
// frame reads the queue.
void PushWindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

class StalledWindow : public ::testing::Test {
 protected:
  StalledWindow() {
    AdsManager::ResetRun();
    network = std::make_shared<ads::SimulatedAdNetwork>(ads::AdNetworkSettings{}, /*autoClose=*/true);
    AdService::Override(network);
  }
  // The engine shuts down while the presenter is still attached, and Detach needs the engine
  // alive, so the engine is released last. Either pointer may be null if Open stopped early, but a
  // presenter is only made after an engine, so `*engine` is valid wherever `presenter` is set.
  ~StalledWindow() override {
    if (engine) engine->Shutdown();
    if (presenter) presenter->Detach(*engine);
    presenter.reset();
    engine.reset();
    AdService::Override(nullptr);
    AdsManager::ResetRun();
  }

  // The shipped scene in an offscreen window, as `kickback` runs it.
  void Open() {
    app::WindowParts parts;
    render::WindowOptions window;
    window.offscreen = true;
    window.width = 270;
    window.height = 480;
    std::string error;
    ASSERT_TRUE(parts.Open(window, &error)) << error;
    EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = data.path();
    options.seed = 1;
    options.headless = false;
    engine = std::make_unique<Engine>(options);
    presenter = std::make_unique<app::WindowPresenter>(std::move(parts));
    ASSERT_TRUE(presenter->Attach(*engine));
    ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  }

  // BeginFrame's result feeds the engine's step, and EndFrame must get the same frame number, so
  // the counter moves on last.
  void Frame() {
    engine->Frame(presenter->BeginFrame(*engine, frames, false));
    presenter->EndFrame(*engine, frames, false);
    ++frames;
  }

  // Counts by the call's text, name and unit id together, so AdsManager::inst must exist by now.
  int AppOpenOffers() const {
    return network->CountCalls("LoadAppOpenAd " + AdsManager::inst->AppOpenAdUnitId.value_or(""));
  }

  // Declared first and so destroyed last: the engine keeps its data in this folder.
  TempDir data;
  std::shared_ptr<ads::SimulatedAdNetwork> network;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<app::WindowPresenter> presenter;
  uint64_t frames = 0;
};

TEST_F(StalledWindow, APauseLongerThanTheGapOffersAnAppOpenThoughNoFrameRanMeanwhile) {
  Open();
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_TRUE(AdsManager::inst);
  AdsManager::inst->appOpenGapTime = 1;
  UIManager::DisplayingSplashScreen = false;  // the splash has gone
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  // This frame takes in the minimise before the sleep. Without it, both events would still be
  // queued when the loop resumes, and no time would lie between them.
  Frame();
  // Minimised, the loop stands still for 2.5 s and then runs its next frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frame();
  EXPECT_EQ(AppOpenOffers(), 1) << "two seconds and more away, over a gap of one";
}

// The same steps as above with the numbers turned round: 1.2 s away is more than the other test's
// gap of 1 but less than the 5 set here, so it is the gap that holds the offer back.
TEST_F(StalledWindow, AShortPauseOffersNothing) {
  Open();
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_TRUE(AdsManager::inst);
  AdsManager::inst->appOpenGapTime = 5;
  UIManager::DisplayingSplashScreen = false;
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frame();
  EXPECT_EQ(AppOpenOffers(), 0);
}

}  // namespace
}  // namespace kb::test
