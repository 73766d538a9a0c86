// The controller's life: one live copy across scene loads, the start-up task gate, the deferred
// calls, app-open ads on return from the background, the connectivity check.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include "ads_fixture.h"
#include "support/local_http_server.h"

namespace kb::test {
namespace {

using Lifecycle = AdsTest;

TEST_F(Lifecycle, ALaterCopyRemovesItselfAndTheFirstKeepsItsCheckAndPendingCalls) {
  AdsManager& first = Spawn();
  game.StepFrames(5);  // the start-up call is pending: the task has 0.3 s to run
  ASSERT_EQ(network->CountCalls("InitializeSdk"), 0);

  AdsManager& copy = GameObject::Create("AdsManager").AddComponent<AdsManager>();
  copy.DebugLog = true;
  const Ref<GameObject> copyObject(copy.gameObject());
  game.StepFrames(1);
  EXPECT_FALSE(copyObject) << "the copy's whole object goes";
  EXPECT_EQ(AdsManager::inst.Get(), &first);
  EXPECT_EQ(game.log().CountContaining("OnDistroyCalled=>"), 1);

  game.StepRealSeconds(1.5f);
  EXPECT_EQ(network->CountCalls("InitializeSdk"), 1) << "the first copy's pending start-up ran once";
  EXPECT_TRUE(first.isMaxInitialized);
  EXPECT_TRUE(AdsManager::isInternetAvailable);
  network->settings().online = false;
  game.StepRealSeconds(2.5f);
  EXPECT_FALSE(AdsManager::isInternetAvailable) << "the first copy's connectivity check goes on";
}

TEST_F(Lifecycle, TheShippedSceneKeepsOneControllerAcrossReloads) {
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(3);
  const AdsManager* first = AdsManager::inst.Get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(game.LoadScene(0));
  game.StepRealSeconds(1.5f);
  EXPECT_EQ(AdsManager::inst.Get(), first);
  int controllers = 0;
  for (GameObject* root : game.engine().persistentScene().rootObjects())
    controllers += root->GetComponent<AdsManager>() != nullptr;
  for (GameObject* root : game.engine().activeScene().rootObjects())
    controllers += root->GetComponent<AdsManager>() != nullptr;
  EXPECT_EQ(controllers, 1);
  EXPECT_EQ(network->CountCalls("InitializeSdk"), 1);
}

// No ad-service start-up before the task's 0.3 s, and a request runs at the first frame after.
TEST_F(Lifecycle, TheStartUpWaitsForTheTaskAndRunsRightAfterIt) {
  Spawn();
  game.StepRealSeconds(1.0f);
  const std::optional<double> initialisedAt = network->FirstCallTime("InitializeSdk");
  ASSERT_TRUE(initialisedAt.has_value());
  EXPECT_GE(*initialisedAt, 0.3);
  EXPECT_LT(*initialisedAt, 0.3 + 1.5 * HeadlessGame::kFrameSeconds);
}

TEST_F(Lifecycle, ARequestNeverRunsInsideTheCallAndANewOneReplacesThePendingOne) {
  SpawnReady();
  AdsManager::PlayInterstitialAd();
  AdsManager::PlayInterstitialAd();
  EXPECT_EQ(network->CountCalls(Call("ShowInterstitial", kInterUnit)), 0);
  game.StepFrames(1);
  EXPECT_EQ(network->CountCalls(Call("ShowInterstitial", kInterUnit)), 1);
  game.StepFrames(3);
  EXPECT_EQ(network->CountCalls(Call("ShowInterstitial", kInterUnit)), 1);
}

TEST_F(Lifecycle, ConfigurationGapsAreLoggedAndStartUpGoesOn) {
  AdAppConfig config = AdAppConfig::Current();
  config.maxSdkKey = "";
  config.rewardedAdUnitId.reset();
  config.interstitialAdUnitId = "";  // present, though empty
  AdAppConfig::Override(config);
  Spawn();
  game.StepRealSeconds(1.5f);
  EXPECT_EQ(game.log().CountContaining("Max Sdk Key is Null"), 1);
  EXPECT_EQ(game.log().CountContaining("Android Ad IDs are Null"), 1);
  EXPECT_FALSE(AdsManager::RewardedAdUnitId.has_value());
  EXPECT_EQ(AdsManager::InterstitialAdUnitId, "");
  EXPECT_EQ(network->CountCalls("InitializeSdk"), 1);
  EXPECT_FALSE(AdsManager::inst->isMaxInitialized) << "a service without a key never comes up";
}

TEST_F(Lifecycle, TheKeyIsNeverLoggedWhole) {
  SpawnReady();
  AdsManager::PlayInterstitialAd();
  game.StepRealSeconds(7.0f);
  game.Quit();
  for (const LogLine& line : game.log().lines())
    EXPECT_EQ(line.text.find(kSdkKey), std::string::npos) << line.text;
  EXPECT_TRUE(game.log().Contains("test***")) << "the masked key says which key it was";
}

// ---- app-open on return from the background ----

struct ResumeCase {
  const char* name;
  float secondsAway;
  bool offered;
};

void PrintTo(const ResumeCase& c, std::ostream* os) {
  *os << c.name;
}

class AppOpen : public AdsTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(AppOpen, AResumeOffersAnAppOpenOnlyAfterMoreThanTheGap) {
  constexpr int kGap = 10;
  SpawnReady(0, false, kGap);
  game.StepRealSeconds(0.5f);  // whole seconds after creation, and a little
  game.Pause(true);
  game.StepRealSeconds(GetParam().secondsAway);
  game.Pause(false);
  const int offers = game.log().CountContaining("App Open Was not Ready, Reloading it");
  EXPECT_EQ(offers, GetParam().offered ? 1 : 0);
  EXPECT_EQ(network->CountCalls(Call("LoadAppOpenAd", kAppOpenUnit)), offers)
      << "nothing loads one at start-up";
}

INSTANTIATE_TEST_SUITE_P(Resume, AppOpen,
                         ::testing::Values(ResumeCase{"OneSecondPastTheGap", 11.0f, true},
                                           ResumeCase{"ExactlyTheGap", 10.0f, false},
                                           ResumeCase{"Shortly", 1.0f, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Lifecycle, AnAppOpenLoadedByOneResumeShowsAtTheNextAndReloadsWhenClosed) {
  SpawnReady(0, false, 5);
  for (int away = 0; away < 2; ++away) {
    game.Pause(true);
    game.StepRealSeconds(7.0f);
    game.Pause(false);
    game.StepRealSeconds(1.0f);
  }
  EXPECT_EQ(game.log().CountContaining("Showing App Open"), 1);
  EXPECT_EQ(network->shownCount(AdFormat::AppOpen), 1);
  game.StepRealSeconds(5.0f);  // it closes after its length
  EXPECT_EQ(network->CountCalls(Call("LoadAppOpenAd", kAppOpenUnit)), 2);
}

TEST_F(Lifecycle, AResumeUnderTheSplashScreenDoesNothing) {
  SpawnReady(0, false, 5);
  UIManager::DisplayingSplashScreen = true;
  game.Pause(true);
  game.StepRealSeconds(20.0f);
  rec.Clear();
  game.Pause(false);
  EXPECT_EQ(network->CountCalls(Call("LoadAppOpenAd", kAppOpenUnit)), 0);
  EXPECT_TRUE(rec.Calls(Service::GameAnalytics, "resume_timer").empty());
  UIManager::DisplayingSplashScreen = false;
  game.Pause(true);
  game.Pause(false);
  EXPECT_EQ(rec.Calls(Service::GameAnalytics, "resume_timer").size(), 1u);
}

TEST_F(Lifecycle, PauseFocusAndQuitAreLogged) {
  SpawnReady();
  game.Pause(true);
  game.Focus(false);
  game.Focus(true);
  game.Quit();
  EXPECT_EQ(game.log().CountContaining("App Paused=>"), 1);
  EXPECT_EQ(game.log().CountContaining("App Focus=> False"), 1);
  EXPECT_EQ(game.log().CountContaining("App Focus=> True"), 1);
  EXPECT_EQ(game.log().CountContaining("App Quit=> "), 1);
  EXPECT_EQ(game.log().CountContaining("OnDistroyCalled=>"), 1);
}

// On a phone a full-screen ad plays over the game, which keeps its focus: no pause, no focus
// change, no session end, and the video timer keeps running.
TEST_F(Lifecycle, ShowingAnAdRaisesNoPauseOrFocusChange) {
  SpawnReady();
  AdsManager::PlayInterstitialAd();
  game.StepFrames(2);
  ASSERT_TRUE(network->overlay().has_value());
  game.StepRealSeconds(6.0f);
  ASSERT_FALSE(network->overlay().has_value());
  EXPECT_EQ(game.log().CountContaining("App Paused=>"), 0);
  EXPECT_EQ(game.log().CountContaining("App Focus=>"), 0);
  EXPECT_TRUE(CustomEvents("session_end").empty());
}

// ---- connectivity ----

TEST_F(Lifecycle, OfflineIsSeenWithinOneFailedCheckAndOnlineAtTheFirstSuccess) {
  SpawnReady();
  ASSERT_TRUE(AdsManager::isInternetAvailable);
  network->settings().online = false;
  game.StepRealSeconds(2.2f);  // the check under way when it went offline, then one more
  EXPECT_FALSE(AdsManager::isInternetAvailable);
  network->settings().online = true;
  game.StepRealSeconds(2.2f);
  EXPECT_TRUE(AdsManager::isInternetAvailable);
}

// Frames that move no engine time until `done` holds or five wall seconds pass: a real answer
// arrives while the check's own clock stands still.
bool Settle(HeadlessGame& game, const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    game.StepFrames(1, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// With a page of its own on 127.0.0.1 the check makes real requests.
TEST_F(Lifecycle, TheCheckFollowsARealServerDownAndUp) {
  LocalHttpServer server;
  AdAppConfig config = AdAppConfig::Current();
  config.connectivityUrl = server.Url("/generate_204");
  AdAppConfig::Override(config);
  Spawn();
  game.StepFrames(2);
  EXPECT_TRUE(Settle(game, [&] { return server.requests == 1 && AdsManager::isInternetAvailable; }));
  server.status = 500;
  game.StepRealSeconds(2.1f);
  EXPECT_TRUE(Settle(game, [&] { return server.requests == 2 && !AdsManager::isInternetAvailable; }))
      << "false within one failed request";
  server.status = 200;
  game.StepRealSeconds(2.1f);
  EXPECT_TRUE(Settle(game, [&] { return server.requests == 3 && AdsManager::isInternetAvailable; }))
      << "true again at the first success";
  EXPECT_EQ(server.requests, 3) << "one request per check";
}

struct BrokenCase {
  const char* name;
  BrokenServer::Mode mode;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenPage : public AdsTest, public ::testing::WithParamInterface<BrokenCase> {};

// A hung request fails at the time-out instead of freezing the flag, and the check goes on.
TEST_P(BrokenPage, IsOfflineAndTheCheckGoesOn) {
  constexpr float kTimeout = 3.0f;
  BrokenServer server(GetParam().mode);
  AdAppConfig config = AdAppConfig::Current();
  config.connectivityUrl = server.Url();
  config.connectivityTimeoutSeconds = kTimeout;
  AdAppConfig::Override(config);
  const bool hangs = GetParam().mode == BrokenServer::Mode::NeverAnswer;
  // For a hung request: `ahead` seconds pass before it is made.
  auto failedCheck = [&](float ahead) {
    if (hangs) {
      game.StepRealSeconds(ahead + kTimeout - 0.2f);
      EXPECT_TRUE(AdsManager::isInternetAvailable) << "still waiting";
      game.StepRealSeconds(0.3f);
      return !AdsManager::isInternetAvailable;
    }
    game.StepRealSeconds(ahead + 0.1f);
    return Settle(game, [] { return !AdsManager::isInternetAvailable; });
  };
  Spawn();
  AdsManager::isInternetAvailable = true;
  EXPECT_TRUE(failedCheck(0.0f));
  // The next check, 2 s after the last, runs and fails too: the routine has not stopped.
  AdsManager::isInternetAvailable = true;
  EXPECT_TRUE(failedCheck(2.0f));
}

INSTANTIATE_TEST_SUITE_P(Connectivity, BrokenPage,
                         ::testing::Values(BrokenCase{"ConnectionReset", BrokenServer::Mode::ResetConnection},
                                           BrokenCase{"NeverAnswers", BrokenServer::Mode::NeverAnswer}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kb::test
