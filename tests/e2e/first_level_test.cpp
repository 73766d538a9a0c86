// A new player's first level on the shipped scene, by taps alone: the splash, the start button,
// firing until the multiplier stack is hit, the reward panel, continue, and the next level.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "platform/input.h"
#include "platform/input/tap_script.h"
#include "platform/ui.h"
#include "support/headless_game.h"
#include "ui/StartButtonTap.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

std::string Label(const Ref<Text>& label) {
  return label ? label->text : "<missing>";
}

TEST(FirstLevel, StartsFromTheMenuEndsOnTheRewardPanelAndPaysOnceBeforeTheNextLevel) {
  HeadlessGame game(HeadlessOptions{.seed = 3});
  ASSERT_TRUE(game.LoadScene(0));
  StartButtonTap start(10);
  long long frame = 0;
  auto step = [&] {
    ++frame;
    start.BeforeFrame(frame);
    game.StepFrames(1);
    start.AfterFrame(frame);
  };
  step();
  EXPECT_TRUE(UIManager::DisplayingSplashScreen) << "a fresh run starts with the splash";
  while (!start.startFrame() && frame < 600) step();
  ASSERT_TRUE(start.startFrame()) << "the start button was never tapped";
  EXPECT_GE(*start.startFrame(), 300) << "not under the splash";
  EXPECT_EQ(Label(UIManager::Instance->levelCountText), "Level: 1");

  // Fire every 45 frames (the gun's finger at the screen's centre) until the level is won.
  while (!OpenPanelName() && frame < 3000) {
    if (frame % 45 == 0) Input::PointerDown(0, {540, 960});
    if (frame % 45 == 1) Input::PointerUp(0, {540, 960});
    step();
  }
  Input::PointerUp(0, {540, 960});
  ASSERT_EQ(OpenPanelName(), "LevelCompletePanel") << "no win within 3000 frames";
  const int before = AddOns::Prefs::UserCash();
  const int reward = std::stoi(Label(UIManager::Instance->levelRewardText)) *
                     UIManager::Instance->currentLevelRewardMultiplier();
  EXPECT_GT(reward, 0);
  EXPECT_EQ(AddOns::Prefs::UserLev(), 2) << "the level number grows on the win";

  // Continue, pressed twice as an impatient player would.
  Button* continueButton = nullptr;
  for (Button* b : UIManager::Instance->mainCanvas->GetComponentsInChildren<Button>())
    if (b->gameObject().name() == "ContinueButton") continueButton = b;
  ASSERT_NE(continueButton, nullptr);
  // It pops up last; a player taps it once it has settled where it stays.
  auto centre = [&] { return continueButton->GetComponent<RectTransform>()->screenRect().center(); };
  while ((continueButton->transform().localScale().x != 1.0f ||
          UISystem::Current().ButtonAt(centre()) != continueButton) &&
         frame < 4000)
    step();
  const Vector2 at = centre();
  for (int press = 0; press < 2; ++press) {
    Input::PointerDown(0, at);
    step();
    Input::PointerUp(0, at);
    step();
  }
  EXPECT_EQ(AddOns::Prefs::UserCash(), before + reward) << "paid once";

  const Ref<UIManager> rewarded = UIManager::Instance;
  while (rewarded && frame < 5000) step();
  ASSERT_FALSE(rewarded) << "the scene reloads after the cash has flown";
  step();
  EXPECT_EQ(Label(UIManager::Instance->levelCountText), "Level: 2");
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::ToBeStarted);
  EXPECT_EQ(AddOns::Prefs::UserCash(), before + reward);
  EXPECT_FALSE(UIManager::DisplayingSplashScreen) << "a reload after 8 s shows no splash";
}

}  // namespace
}  // namespace kb::test
