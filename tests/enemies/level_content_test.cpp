// Every shipped level has enemies and props, and the later levels are harder.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "enemies/Breakable.h"
#include "enemies/ThugCharacterBlock.h"
#include "enemies/ThugCharacterHandler.h"
#include "game/LevelManager.h"
#include "gun/GunController.h"
#include "platform/physics.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

struct LevelMix {
  int spots = 0;
  float armed = 0;  // characters expected to carry a bat or a gun
  int props = 0;
  int killingProps = 0;
};

TEST(ShippedLevels, EveryLevelHasEnemiesAndPropsAndLaterOnesAreHarder) {
  HeadlessGame game;
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(1);
  ASSERT_TRUE(LevelManager::instance);
  const int n = static_cast<int>(LevelManager::instance->levelsData->levels.size());
  // One entry per level, in level order, so that the first and last levels can be compared once
  // all are loaded.
  std::vector<LevelMix> mixes;
  for (int index = 0; index < n; ++index) {
    LevelManager::instance->LoadLevel(index);
    const GameObject& root = *GameObject::FindWithTag("Level");
    LevelMix mix;
    // No frame has run since the load, so the blocks have not placed their characters yet. What is
    // counted is the candidates each block may pick from, which keeps the result free of chance.
    for (const ThugCharacterBlock* spot : root.GetComponentsInChildren<ThugCharacterBlock>()) {
      // The share worked out below only makes sense for a block that picks at random from its
      // list, and the list must not be empty because its size is the divisor.
      ASSERT_TRUE(spot->randomThugCharacter);
      ASSERT_FALSE(spot->thugCharacterHandlers.empty());
      ++mix.spots;
      int armed = 0;
      for (const auto& pick : spot->thugCharacterHandlers) {
        ASSERT_TRUE(pick) << "level " << index + 1;
        armed += pick->thugType == ThugType::WithBat || pick->thugType == ThugType::WithGun;
      }
      // Adds the chance that this spot is armed, taking every entry as equally likely. A list of
      // four with one bat and one gun adds 0.5, and two such spots make 1 armed character expected
      // in the level.
      mix.armed += static_cast<float>(armed) / static_cast<float>(spot->thugCharacterHandlers.size());
    }
    for (const Breakable* prop : root.GetComponentsInChildren<Breakable>()) {
      ++mix.props;
      mix.killingProps += prop->killOnBreak;
    }
    EXPECT_GE(mix.spots, 1) << "level " << index + 1;
    EXPECT_GE(mix.props, 1) << "level " << index + 1;
    mixes.push_back(mix);
  }
  // With at least 12 levels the first six and the last six do not overlap.
  ASSERT_GE(n, 12);
  // Averages one figure over the levels from `from` up to but not including `to`; the range must
  // not be empty.
  auto mean = [&](int from, int to, auto field) {
    float sum = 0;
    for (int i = from; i < to; ++i) sum += field(mixes[static_cast<size_t>(i)]);
    return sum / static_cast<float>(to - from);
  };
  const auto spots = [](const LevelMix& m) { return static_cast<float>(m.spots); };
  const auto armed = [](const LevelMix& m) { return m.armed; };
  // If the first six levels average 4 spots, the last six must average more than 6.
  EXPECT_GT(mean(n - 6, n, spots), mean(0, 6, spots) * 1.5f);
  EXPECT_GT(mean(n - 6, n, armed), mean(0, 6, armed) * 1.5f);
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0) << game.log().Dump();
  EXPECT_EQ(game.log().Count(LogLevel::Warning), 0) << game.log().Dump();
}

// The gun cannot move sideways: a solid that reaches part of the way into its plane pushes on
// it sideways with nothing to give way, and that contact's friction holds the gun however it
// fires. A living enemy stands on the gun's line or clear of it.
TEST(ShippedLevels, NoLivingEnemyReachesHalfWayIntoTheGunsPlane) {
  HeadlessGame game;
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(1);
  ASSERT_TRUE(LevelManager::instance && GunController::instance && GunController::instance->gunTr);
  // Ends up as the widest half-width among the gun's capsules and boxes; colliders of other shapes
  // are passed over.
  float gunHalfWidth = 0;
  for (const Collider* part :
       GunController::instance->gunTr->gameObject().GetComponentsInChildren<Collider>()) {
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(part))
      gunHalfWidth = std::max(gunHalfWidth, capsule->radius());
    if (const auto* box = dynamic_cast<const BoxCollider*>(part))
      gunHalfWidth = std::max(gunHalfWidth, box->size().x * 0.5f);
  }
  // A width of 0 would mean that no capsule or box was found, and the clearance check below would
  // be too lenient.
  ASSERT_GT(gunHalfWidth, 0.0f);
  const int n = static_cast<int>(LevelManager::instance->levelsData->levels.size());
  int enemies = 0;
  for (int index = 0; index < n; ++index) {
    LevelManager::instance->LoadLevel(index);
    game.StepFrames(1);  // the blocks place their characters
    for (const ThugCharacterHandler* thug :
         GameObject::FindWithTag("Level")->GetComponentsInChildren<ThugCharacterHandler>()) {
      const auto* body = thug->GetComponent<CapsuleCollider>();
      ASSERT_NE(body, nullptr);
      ++enemies;
      // The gun's plane is x = 0, so the absolute value treats both sides alike.
      const float x = std::fabs(thug->transform().TransformPoint(body->center()).x);
      const float reach = body->radius() * thug->transform().lossyScale().x;
      // Either the enemy is centred on the plane to within a millimetre, or its near side lies
      // beyond the gun's half-width. With a half-width of 0.1 and a reach of 0.4, x = 1 leaves 0.6
      // and passes, while x = 0.45 leaves 0.05 and fails.
      EXPECT_TRUE(x < 1e-3f || x - reach > gunHalfWidth)
          << "level " << index + 1 << ": " << thug->gameObject().name() << " at x " << x << " reaches to "
          << x - reach << " m from the gun's plane";
    }
  }
  // Keeps the test from passing on levels where no characters were found: there must be more than
  // one per level on average.
  EXPECT_GT(enemies, n);
}

}  // namespace
}  // namespace kb::test
