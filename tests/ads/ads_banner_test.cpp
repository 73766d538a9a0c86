// The banner: allowed and shown by the game, created when the service is up, first shown 3 s
// later, hidden on request.
#include <gtest/gtest.h>

#include "ads_fixture.h"

namespace kb::test {
namespace {

using Banner = AdsTest;

int BannerShows(const ads::SimulatedAdNetwork& network) {
  return network.CountCalls(Call("ShowBanner", kBannerUnit));
}

TEST_F(Banner, AllowedBeforeStartUpShowsThreeSecondsAfterTheServiceIsUp) {
  Spawn();
  game.StepFrames(1);
  AdsManager::ShowAndAllowBanner();
  // Asking too early is not an error: the log gets a header and the reason, and the permission is
  // kept for the scheduled first show.
  EXPECT_EQ(game.log().CountContaining("Blocking Banner Due to the Following Reasons"), 1);
  EXPECT_EQ(game.log().CountContaining("Max is not initialized"), 1);
  game.StepRealSeconds(0.6f);  // the service is up at about 0.5 s
  ASSERT_TRUE(network->bannerView().created);
  EXPECT_EQ(network->bannerView().position, BannerPosition::BottomCenter);
  EXPECT_EQ(network->bannerView().background, Color::clear());
  // The service came up about 0.1 s before this step, so it ends near 2.9 s, just short of the 3 s
  // wait. The next 0.3 s crosses it.
  game.StepSeconds(2.8f);
  EXPECT_EQ(BannerShows(*network), 0);
  game.StepSeconds(0.3f);
  EXPECT_EQ(BannerShows(*network), 1);
  EXPECT_TRUE(AdsManager::bannerShowing);
  EXPECT_TRUE(network->bannerView().visible);
  EXPECT_EQ(game.log().CountContaining("Showing Banner"), 1);
}

TEST_F(Banner, HiddenBeforeStartUpOnlyForbidsAndTheFirstShowIsRefused) {
  Spawn();
  game.StepFrames(1);
  AdsManager::HideAndRestrictBanner();
  EXPECT_FALSE(AdsManager::BannerAllowed);
  // There is no banner to hide yet, so the service is not called and nothing is logged about
  // hiding; the permission alone changes.
  EXPECT_EQ(network->CountCalls(Call("HideBanner", kBannerUnit)), 0);
  EXPECT_EQ(game.log().CountContaining("Hiding Banner"), 0);
  // Long enough for the start-up of about 0.5 s and the 3 s wait after it, so the first show has
  // been tried and refused.
  game.StepRealSeconds(4.0f);
  EXPECT_EQ(BannerShows(*network), 0);
  EXPECT_EQ(game.log().CountContaining("Banners blocked by code"), 1);
  EXPECT_FALSE(AdsManager::bannerShowing);
  AdsManager::ShowAndAllowBanner();  // a refused first show is made up at the next allow
  // No time is stepped here, so the show has to happen within the call itself.
  EXPECT_EQ(BannerShows(*network), 1);
}

TEST_F(Banner, ShownTwiceShowsOnceAndHideThenShowShowsAgain) {
  SpawnReady();
  AdsManager::ShowAndAllowBanner();
  // Emptied so that the comparison below sees the second request's lines and nothing from start-up
  // or the first show.
  game.log().Clear();
  AdsManager::ShowAndAllowBanner();
  std::vector<std::string> logged;
  for (const LogLine& line : game.log().lines()) logged.push_back(line.text);
  EXPECT_EQ(logged, std::vector<std::string>{"Blocking Banner Due to the Following Reasons"})
      << "a banner already showing gives the header alone";
  EXPECT_EQ(BannerShows(*network), 1);

  AdsManager::HideAndRestrictBanner();
  EXPECT_FALSE(AdsManager::bannerShowing);
  EXPECT_FALSE(network->bannerView().visible);
  // Passes the 3 s mark of the scheduled first show, which must not bring back a banner the game
  // has hidden.
  game.StepSeconds(4.0f);
  EXPECT_EQ(BannerShows(*network), 1) << "the scheduled first show is refused while hidden";
  AdsManager::ShowAndAllowBanner();
  EXPECT_EQ(BannerShows(*network), 2);
  EXPECT_TRUE(network->bannerView().visible);
}

TEST_F(Banner, AShownBannerEarnsAtEveryRefreshAndAHiddenOneDoesNot) {
  // Set before the service starts. Refreshes then fall at 0, 10 and 20 s, and the 25 s step stops
  // short of the one at 30.
  network->settings().banner.refreshSeconds = 10.0f;
  SpawnReady();
  AdsManager::ShowAndAllowBanner();
  game.StepRealSeconds(25.0f);
  EXPECT_EQ(rec.Calls(Service::Attribution, "log_ad_revenue").size(), 3u) << "at 0, 10 and 20 s";
  AdsManager::HideAndRestrictBanner();
  game.StepRealSeconds(25.0f);
  // The second 25 s would have held refreshes at 30 and 40 s had the banner stayed up, so an
  // unchanged count shows that hiding stops them.
  EXPECT_EQ(rec.Calls(Service::Attribution, "log_ad_revenue").size(), 3u);
}

}  // namespace
}  // namespace kb::test
