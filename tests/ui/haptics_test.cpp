// The vibration front-end on the shipped scene: cooldown, the setting, the kept instance.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "interface_fixture.h"
#include "platform/vibration.h"
#include "ui/HapticsManager.h"

namespace kb::test {
namespace {

// Sends vibration requests through PlayHaptics and reads back what the platform layer recorded.
// SetUp loads the scene, steps one frame, switches the setting on and empties the request log, so
// a test starts counting from zero. Vibrated() turns that log into a list of durations and does
// not clear it, so a later expectation in a test repeats the earlier entries. The tests move the
// game clock between requests to land inside or outside the cooldown.
class Haptics : public ShippedInterface {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadScene(0));
    game.StepFrames(1);
    // Comes after the load and the first frame, because the interface has by then copied the
    // stored haptics setting into this flag and would have overwritten an earlier value.
    UIManager::HapticsAllowed = true;
    Vibration::ClearRequests();
  }
  static std::vector<int64_t> Vibrated() {
    std::vector<int64_t> ms;
    for (const VibrationRequest& r : Vibration::Requests()) {
      EXPECT_EQ(r.amplitude, -1);
      EXPECT_FALSE(r.cancel);
      ms.push_back(r.milliseconds);
    }
    return ms;
  }
};

TEST_F(Haptics, TenShotsWithinTheCooldownGiveOneShortVibration) {
  for (int shot = 0; shot < 10; ++shot) {
    HapticsManager::PlayHaptics(HapticsType::Short, 35);
    game.StepFrames(1);
  }
  EXPECT_EQ(Vibrated(), std::vector<int64_t>{35});
  // The tenth shot came at 9/60 = 0.15 s, still inside the window. With this extra 0.1 s about
  // 0.27 s have passed and the next request gets through.
  game.StepSeconds(0.1f);
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  EXPECT_EQ(Vibrated(), (std::vector<int64_t>{35, 35})) << "the next window";
}

TEST_F(Haptics, AMediumRequestIsDroppedInsideTheShortCooldownAndOpensNoneItself) {
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  game.StepSeconds(0.1f);
  HapticsManager::PlayHaptics(HapticsType::Medium, 35);
  EXPECT_EQ(Vibrated(), std::vector<int64_t>{35});
  // 0.1 + 0.2 = 0.3 s after the short request its window has ended. The results 50 and 60 do not
  // follow the 35 and 0 passed in.
  game.StepSeconds(0.2f);
  HapticsManager::PlayHaptics(HapticsType::Medium, 35);
  HapticsManager::PlayHaptics(HapticsType::Medium, 35);
  HapticsManager::PlayHaptics(HapticsType::Heavy, 0);
  EXPECT_EQ(Vibrated(), (std::vector<int64_t>{35, 50, 50, 60}));
}

TEST_F(Haptics, TheCooldownRunsInGameTime) {
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  Time::SetTimeScale(0.5f);
  game.StepRealSeconds(0.3f);  // 0.15 s of game time
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  EXPECT_EQ(Vibrated().size(), 1u);
  Time::SetTimeScale(1.0f);
}

TEST_F(Haptics, OffIsSilentAndOnAgainTakesEffectAtTheNextRequest) {
  UIManager::HapticsAllowed = false;
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  HapticsManager::PlayHaptics(HapticsType::Medium, 35);
  EXPECT_TRUE(Vibrated().empty());
  UIManager::HapticsAllowed = true;
  HapticsManager::PlayHaptics(HapticsType::Medium, 35);
  // The muted short request must not have opened a cooldown, or this medium one would have been
  // dropped.
  EXPECT_EQ(Vibrated(), std::vector<int64_t>{50});
}

TEST_F(Haptics, AKindOutsideTheEnumerationIsRejectedByName) {
  try {
    HapticsManager::PlayHaptics(static_cast<HapticsType>(7), 35);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("hapticsType"), std::string::npos) << e.what();
  }
}

TEST_F(Haptics, ASecondSceneLoadKeepsTheFirstInstanceAndItsCooldown) {
  HapticsManager* first = HapticsManager::Instance();
  ASSERT_NE(first, nullptr);
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(1);
  EXPECT_EQ(HapticsManager::Instance(), first);
  // hapticsDelayed() is false during the cooldown and true once the delay has passed.
  EXPECT_FALSE(first->hapticsDelayed()) << "still cooling down across the load";
  // Both scenes are searched, since the kept instance can live in the persistent one while a new
  // copy arrives with the load.
  int copies = 0;
  for (GameObject* root : game.engine().activeScene().rootObjects())
    copies += root->GetComponent<HapticsManager>() != nullptr;
  for (GameObject* root : game.engine().persistentScene().rootObjects())
    copies += root->GetComponent<HapticsManager>() != nullptr;
  EXPECT_EQ(copies, 1) << "the new copy removed itself";
  game.StepSeconds(0.25f);
  EXPECT_TRUE(first->hapticsDelayed());
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  EXPECT_EQ(Vibrated().size(), 2u);
}

}  // namespace
}  // namespace kb::test
