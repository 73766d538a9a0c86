// What the ad network puts on the screen: the full-screen overlay that takes every tap, its
// countdown and close button, and the banner strip.
#include "platform/services/ads/ad_screen.h"

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace kb::test {
namespace {

using AdScreenTest = AdsTest;

ads::AdScreen& ScreenOf(HeadlessGame& game) {
  ads::AdScreen* screen = game.engine().FindSystem<ads::AdScreen>();
  // An ASSERT cannot be used in a function that returns a value, so a missing screen is recorded
  // here without stopping the test.
  EXPECT_NE(screen, nullptr);
  return *screen;
}

Vector2 Centre(const RectTransform& rect) {
  return rect.screenRect().center();
}

TEST_F(AdScreenTest, AShowingAdTakesEveryTapAndCountsDown) {
  SpawnReady();
  ads::AdScreen& screen = ScreenOf(game);
  const Vector2 middle{Screen::width() * 0.5f, Screen::height() * 0.5f};
  // First the same press with no ad up, as a control: without it the later check could pass
  // because something else covers the middle. Input is looked at after a frame has run, hence the
  // step between press and check.
  Input::PointerDown(0, middle);
  game.StepFrames(1);
  EXPECT_FALSE(Input::IsPointerOverUI()) << "nothing covers the middle of the game";
  Input::PointerUp(0, middle);
  game.StepFrames(1);

  AdsManager::PlayInterstitialAd();
  game.StepFrames(2);
  ASSERT_TRUE(screen.overlay() && screen.overlay()->activeInHierarchy());
  EXPECT_EQ(screen.countdownText(), "5");
  Input::PointerDown(0, middle);
  game.StepFrames(1);
  EXPECT_TRUE(Input::IsPointerOverUI()) << "the ad's, not the game's";
  Input::PointerUp(0, middle);
  game.StepRealSeconds(2.5f);
  // A little over 2.5 s has passed since the 5, leaving a little under 2.5 s, so the 3 shows that
  // a part of a second counts as a whole one.
  EXPECT_EQ(screen.countdownText(), "3");
  game.StepRealSeconds(3.0f);
  EXPECT_FALSE(screen.overlay()->activeInHierarchy()) << "headless it closes at its end";
}

// In the window an ad waits for the player: the close button shows when the ad may be closed.
TEST_F(AdScreenTest, InTheWindowTheCloseButtonClosesTheAd) {
  ads::AdNetworkSettings settings = QuickNetwork();
  settings.interstitial.closableAfterSeconds = 3.0f;
  // The replacement goes in before SpawnReady, so the game starts up with this network and not the
  // fixture's. With autoClose off, time alone does not end the ad.
  network = std::make_shared<ads::SimulatedAdNetwork>(settings, /*autoClose=*/false);
  AdService::Override(network);
  SpawnReady();
  ads::AdScreen& screen = ScreenOf(game);
  AdsManager::PlayInterstitialAd();
  game.StepFrames(2);
  ASSERT_TRUE(screen.closeButton());
  EXPECT_FALSE(screen.closeButton()->gameObject().activeInHierarchy());
  game.StepRealSeconds(3.1f);
  ASSERT_TRUE(screen.closeButton()->gameObject().activeInHierarchy());
  // Now more than 8 s into the ad, well after the button appeared at 3 s.
  game.StepRealSeconds(5.0f);
  EXPECT_TRUE(screen.overlay()->activeInHierarchy()) << "past its length it still waits";
  // The position is taken from the button's own rectangle, so the test still hits it if the layout
  // changes.
  const Vector2 button = Centre(*screen.closeButton()->GetComponent<RectTransform>());
  Input::PointerDown(0, button);
  // Press and release fall in separate frames, as a real tap does, and the frames after the
  // release let the close take effect.
  game.StepFrames(1);
  Input::PointerUp(0, button);
  game.StepFrames(3);
  EXPECT_FALSE(screen.overlay()->activeInHierarchy());
  // The game must hear of the dismissal exactly once, or whatever waits on the ad's end could run
  // twice.
  EXPECT_EQ(game.log().CountContaining("Interstitial ad is dismissed=>"), 1);
}

TEST_F(AdScreenTest, TheBannerStripShowsAtTheBottomWhileTheBannerShows) {
  SpawnReady();
  ads::AdScreen& screen = ScreenOf(game);
  // The strip exists before it is first shown and is switched on and off, so the test checks
  // whether it is active and not whether it is there.
  ASSERT_TRUE(screen.banner());
  EXPECT_FALSE(screen.banner()->activeInHierarchy());
  AdsManager::ShowAndAllowBanner();
  game.StepFrames(2);
  ASSERT_TRUE(screen.banner()->activeInHierarchy());
  const Rect strip = screen.banner()->GetComponent<RectTransform>()->screenRect();
  // Screen y runs upwards, so a rectangle resting on the bottom edge has y at 0. Half a pixel of
  // tolerance allows for rounding.
  EXPECT_NEAR(strip.y, 0.0f, 0.5f) << "at the bottom edge";
  EXPECT_NEAR(strip.center().x, Screen::width() * 0.5f, 0.5f) << "centred";
  AdsManager::HideAndRestrictBanner();
  game.StepFrames(1);
  EXPECT_FALSE(screen.banner()->activeInHierarchy());
}

}  // namespace
}  // namespace kb::test
