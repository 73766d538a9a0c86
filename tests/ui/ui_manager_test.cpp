// The interface controller on the shipped scene: settings at start, splash rule, reward, HUD.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/LevelManager.h"
#include "interface_fixture.h"
#include "platform/prefs.h"
#include "support/user_locale.h"

namespace kb::test {
namespace {

using AddOns::Prefs;

struct StoredSettings {
  bool sound, music, haptics;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in failure
// messages, instead of dumping the raw bytes of the struct.
void PrintTo(const StoredSettings& c, std::ostream* os) {
  *os << "sound " << (c.sound ? "on" : "off") << ", music " << (c.music ? "on" : "off") << ", haptics "
      << (c.haptics ? "on" : "off");
}

class SettingsAtStart : public ShippedInterface, public ::testing::WithParamInterface<StoredSettings> {};

// UIManager::Awake marks all three settings as held inverted, and Start invokes each toggle button
// once to undo that. With sound stored off, the click sees false != true, so it takes the setting
// as having been on, shows the off sprite and sets SoundAllowed to false without writing to the
// store.
TEST_P(SettingsAtStart, TheFirstFrameLeavesEachStoredSettingAsItWasAndShowsIt) {
  const StoredSettings stored = GetParam();
  Prefs::SetSoundsToggle(stored.sound);
  Prefs::SetMusicToggle(stored.music);
  Prefs::SetHapticsToggle(stored.haptics);
  ASSERT_TRUE(game.LoadScene(0));
  // Checked between loading and the first frame, while the inversion is still held in memory and
  // the start-up clicks have not yet run.
  EXPECT_EQ(Prefs::SoundsToggle(), stored.sound) << "the inversion at creation is never stored";
  game.StepFrames(1);
  EXPECT_EQ(Prefs::SoundsToggle(), stored.sound);
  EXPECT_EQ(Prefs::MusicToggle(), stored.music);
  EXPECT_EQ(Prefs::HapticsToggle(), stored.haptics);
  EXPECT_EQ(UIManager::SoundAllowed, stored.sound);
  EXPECT_EQ(UIManager::HapticsAllowed, stored.haptics);
  auto sprite = [](bool on) { return on ? "ui/toggle_on.png" : "ui/toggle_off.png"; };
  EXPECT_EQ(Get<Image>("SoundToggle").sprite, sprite(stored.sound));
  EXPECT_EQ(Get<Image>("MusicToggle").sprite, sprite(stored.music));
  EXPECT_EQ(Get<Image>("VibrationToggle").sprite, sprite(stored.haptics));
}

// Each setting appears both on and off across these four rows, so a start-up that forced either
// value would fail at least one.
INSTANTIATE_TEST_SUITE_P(Stored, SettingsAtStart,
                         ::testing::Values(StoredSettings{true, true, true},
                                           StoredSettings{false, true, true},
                                           StoredSettings{true, false, false},
                                           StoredSettings{false, false, false}),
                         [](const ::testing::TestParamInfo<StoredSettings>& p) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, and they must be unique; the first row becomes
                           // SoundOnMusicOnHapticsOn.
                           auto word = [](bool on) { return on ? "On" : "Off"; };
                           return std::string("Sound") + word(p.param.sound) + "Music" + word(p.param.music) +
                                  "Haptics" + word(p.param.haptics);
                         });

using Interface = ShippedInterface;

// The five seconds are the splash's stages added up: 2.5 s to the first stop of the bar, 1.25 s to
// full and 1.25 s of fading.
TEST_F(Interface, TheSplashShowsFromCreationUntilItsFirstImageHasFadedFiveSecondsAfterItsFirstFrame) {
  ASSERT_TRUE(game.LoadScene(0));
  EXPECT_TRUE(UIManager::DisplayingSplashScreen) << "from creation";
  EXPECT_TRUE(Get("SplashScreen").activeSelf());
  game.StepFrames(1);
  // The splash's tweens are created in its Start, so the measurement runs from the first frame and
  // not from the scene load.
  const double firstFrame = Time::time();
  EXPECT_EQ(Get("SplashScreen")
                .transform()
                .parent()
                ->GetChild(Get("Canvas").transform().childCount() - 1)
                .gameObject()
                .name(),
            "SplashScreen")
      << "drawn over everything";
  while (UIManager::DisplayingSplashScreen && Time::time() < firstFrame + 10) game.StepFrames(1);
  // One and a half frames of tolerance at 60 frames a second, because the end can only be noticed
  // on a frame boundary. The ten-second bound in the loop keeps a splash that never ends from
  // hanging the test.
  EXPECT_NEAR(Time::time() - firstFrame, 5.0, 1.5 / 60);
  game.StepFrames(1);
  EXPECT_EQ(Find("SplashScreen"), nullptr) << "the overlay removed itself";
  // The splash drives its own bar from -520 to 0. The HUD fill still resting at -700 shows that
  // the splash was wired to the other rectangle.
  EXPECT_EQ(Get<RectTransform>("Fill").anchoredPosition.x, -700.0f) << "the HUD bar is not the splash's";
}

// Exactly 8 s is the boundary case, since UIManager::Awake hides the splash when the elapsed real
// time is greater than or equal to the window.
TEST_F(Interface, ASceneMadeEightSecondsOrMoreAfterStartShowsNoSplash) {
  game.StepRealSeconds(8.0f);
  ASSERT_TRUE(game.LoadScene(0));
  EXPECT_FALSE(UIManager::DisplayingSplashScreen) << "false from creation on";
  EXPECT_FALSE(Get("SplashScreen").activeSelf());
  // Longer than the five seconds a running splash takes, so one that had started unseen would have
  // removed itself by the check below.
  game.StepSeconds(6.0f);
  EXPECT_FALSE(UIManager::DisplayingSplashScreen);
  EXPECT_TRUE(Find("SplashScreen")) << "hidden, never started, so never removed";
}

TEST_F(Interface, TheStartButtonStartsPlayAndTheHudShowsTheLevel) {
  StartPastSplash();
  EXPECT_EQ(TextOf("LevelCountText"), "Level: 1");
  EXPECT_EQ(TextOf("VersionText"), "Version: " + Application::version());
  EXPECT_TRUE(Get("GameplayMenu").activeSelf());
  EXPECT_FALSE(Get("LevelProgressBar").activeSelf());
  Tap("StartButton");
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::InPlay);
  EXPECT_FALSE(Get("GameplayMenu").activeSelf());
  EXPECT_TRUE(Get("LevelProgressBar").activeSelf());
}

// The fill's x runs linearly from its authored -700 to 0: a progress of 0.25 gives -700 + 0.25 *
// 700 = -525. Values outside 0 to 1 land on the nearer end.
TEST_F(Interface, TheProgressFillIsClampedToAnEmptyAndAFullBar) {
  StartPastSplash();
  UIManager& ui = *UIManager::Instance;
  RectTransform& fill = Get<RectTransform>("Fill");
  const struct { float p, x; } cases[] = {{-0.5f, -700}, {0.0f, -700}, {0.25f, -525}, {1.0f, 0}, {1.7f, 0}};
  for (const auto& c : cases) {
    ui.LevelProgressFill(c.p);
    EXPECT_FLOAT_EQ(fill.anchoredPosition.x, c.x) << "progress " << c.p;
  }
}

// The kills add 5 + 5 and the level's own reward adds 10, which makes 20; times 3 that is 60, so
// the balance goes from 100 to 160.
TEST_F(Interface, TheRewardExampleShowsTwentyAndX3AndContinueAddsSixtyOnce) {
  Prefs::SetUserCash(100);
  StartPastSplash();
  Tap("StartButton");
  UIManager& ui = *UIManager::Instance;
  ui.cashPerLevel += 5;  // two enemies of 5, as the kills add them
  ui.cashPerLevel += 5;
  LevelManager::instance->LevelCompleted(3);
  EXPECT_EQ(TextOf("LevelRewardText"), "20");
  EXPECT_EQ(TextOf("RewardMultiplierText"), "x3");
  EXPECT_EQ(TextOf("RewardCashCounterText"), "100") << "the balance before the reward";
  EXPECT_FALSE(Get("GameplayPanel").activeSelf());
  ASSERT_TRUE(WaitUntilTappable("ContinueButton", 3.0f)) << "the late element pops up";
  Tap("ContinueButton");
  EXPECT_EQ(Prefs::UserCash(), 160);
  EXPECT_EQ(TextOf("RewardCashCounterText"), "160");
  EXPECT_EQ(TextOf("CashCountText"), "160");
  EXPECT_FALSE(CanTap("ContinueButton")) << "the continue button answers once";
  Tap("ContinueButton");
  // Calls the operation directly as well, because the tap above may be stopped by the button
  // itself; this one reaches the paid flag in UIManager.
  ui.ContinueRewardPanel();
  EXPECT_EQ(Prefs::UserCash(), 160) << "the reward is paid once per level";
}

// With no kills the sum is the level reward of 10 alone, paid twice over for a multiplier of 2.
TEST_F(Interface, ALevelWonWithoutAKillStillEarnsTheLevelRewardTimesTheMultiplier) {
  StartPastSplash();
  Tap("StartButton");
  LevelManager::instance->LevelCompleted(2);
  EXPECT_EQ(TextOf("LevelRewardText"), "10");
  UIManager::Instance->ContinueRewardPanel();
  EXPECT_EQ(Prefs::UserCash(), 20);
}

// The two labels format the same balance differently: AddUpdate_CashCount uses ToGroupedText,
// while LevelCompleted uses std::to_string. Continue is not pressed, so the balance stays as
// stored.
TEST_F(Interface, TheHudGroupsDigitsByLocaleWhileThePanelShowsPlainDigits) {
  ScopedUserLocale english("en_US.UTF-8");
  Prefs::SetUserCash(1234567);
  StartPastSplash();
  EXPECT_EQ(TextOf("CashCountText"), "1,234,567");
  Tap("StartButton");
  LevelManager::instance->LevelCompleted(1);
  EXPECT_EQ(TextOf("RewardCashCounterText"), "1234567");
}

// 2147483000 + 1000 is 2147484000, which is 353 more than a 32-bit int can hold, so the stored
// balance stops at 2147483647.
TEST_F(Interface, AHugeBalanceSaturatesInsteadOfTurningNegative) {
  Prefs::SetUserCash(2147483000);
  StartPastSplash();
  UIManager::Instance->AddUpdate_CashCount(1000);
  EXPECT_EQ(Prefs::UserCash(), 2147483647);
}

// Sound is toggled three times (off, on, off) to show that both the row and the switch act exactly
// once per tap; a tap handled by both would cancel itself out.
TEST_F(Interface, SettingsOpenFromTheMenuToggleAndSendFeedback) {
  StartPastSplash();
  EXPECT_FALSE(CanTap("FeedbackButton")) << "a closed panel catches nothing";
  Tap("SettingsButton");
  ASSERT_TRUE(WaitUntilTappable("SoundRow", 1.0f));
  // The row's rectangle changes while it pops up, so the geometry check and the tap below need it
  // at its final size.
  game.StepSeconds(0.3f);  // the row has popped up and settled
  // The whole row takes the tap: its middle is its label, away from the switch.
  ASSERT_FALSE(Get<RectTransform>("SoundToggle").screenRect().Contains(CentreOf("SoundRow")));
  Tap("SoundRow");
  EXPECT_FALSE(Prefs::SoundsToggle());
  EXPECT_FALSE(UIManager::SoundAllowed);
  EXPECT_EQ(Get<Image>("SoundToggle").sprite, "ui/toggle_off.png");
  Tap("SoundToggle");  // and the switch is part of the row
  EXPECT_TRUE(Prefs::SoundsToggle());
  EXPECT_EQ(Get<Image>("SoundToggle").sprite, "ui/toggle_on.png");
  Tap("SoundToggle");
  EXPECT_FALSE(UIManager::SoundAllowed);
  Tap("VibrationToggle");
  EXPECT_FALSE(UIManager::HapticsAllowed);
  ASSERT_TRUE(WaitUntilTappable("FeedbackButton", 1.0f));
  Tap("FeedbackButton");
  EXPECT_EQ(game.engine().openedUrls(),
            std::vector<std::string>{"mailto:support@kickback.example?subject=&body="});
  Tap("CloseButton");
  game.StepSeconds(1.0f);
  EXPECT_FALSE(CanTap("SoundRow"));
  EXPECT_TRUE(CanTap("StartButton")) << "the menu answers again";
}

// The reload is due 0.2 s after the collection reports its end, so the two checks bracket it:
// still the old scene at 2.0 s, the new one by 2.5 s.
TEST_F(Interface, AfterTheCashHasFlownTheSceneReloadsWithTheNextLevel) {
  StartPastSplash();
  Tap("StartButton");
  LevelManager::instance->LevelCompleted(2);
  ASSERT_TRUE(WaitUntilTappable("ContinueButton", 3.0f));
  // This reference turns false once the old component is destroyed, which tells a real reload from
  // mere label changes.
  const Ref<UIManager> before = UIManager::Instance;
  Tap("ContinueButton");
  game.StepSeconds(2.0f);
  EXPECT_TRUE(before) << "the icons are still flying: no reload yet";
  game.StepSeconds(0.5f);
  EXPECT_FALSE(before);
  EXPECT_EQ(TextOf("LevelCountText"), "Level: 2");
  EXPECT_EQ(TextOf("CashCountText"), "20");
  EXPECT_FALSE(UIManager::DisplayingSplashScreen) << "the reload came more than 8 s after start";
}

// The menu still being shown proves that the call changes no interface state.
TEST_F(Interface, LevelFailedOnlyWritesItsLine) {
  StartPastSplash();
  UIManager::Instance->LevelFailed();
  EXPECT_EQ(game.log().CountContaining("UI Level Failed"), 1);
  EXPECT_TRUE(Get("GameplayMenu").activeSelf());
}

}  // namespace
}  // namespace kb::test
