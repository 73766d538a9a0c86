// Enemy characters: their looks, reactions to the gun, death, sinking, and the blocks that place
// them.
#include <map>
#include <ostream>
#include <set>

#include "common/Debugger.h"
#include "enemies/ThugCharacterBlock.h"
#include "enemy_fixture.h"
#include "support/dev_log_capture.h"

namespace kb::test {
namespace {

// Collects the bodies below the skins container only, which leaves out a body on the character's
// root.
std::vector<Rigidbody*> Limbs(const ThugCharacterHandler& thug) {
  return thug.skinsContainer->gameObject().GetComponentsInChildren<Rigidbody>();
}

Animator& AnimatorOf(const ThugCharacterHandler& thug) {
  return *thug.GetComponentInChildren<Animator>();
}

using ThugDeath = EnemyTest;

// Hits the same character twice, one second apart. The state after the first hit is checked in
// full, and the parts that a repeated death could spoil (cash, limp limbs, the bat's parent, the
// death count) are checked again after the second.
TEST_F(ThugDeath, TheFirstHitPaysGoesLimpAndDropsTheWeaponTheSecondChangesNothing) {
  ThugCharacterHandler& thug = PlaceThug("WithBat");
  // Kept from before the hit, so the checks follow this same bat after it has moved to the
  // broken-pieces container.
  Transform& bat = *thug.weaponTr;
  thug.BulletHit();
  EXPECT_EQ(cash(), thug.cashOnDeath);
  EXPECT_FALSE(AnimatorOf(thug).enabled());
  EXPECT_FALSE(thug.GetComponent<CapsuleCollider>()->enabled());
  for (const Rigidbody* limb : Limbs(thug)) EXPECT_FALSE(limb->isKinematic()) << limb->name();
  EXPECT_EQ(bat.parent(), &brokenPieces());
  ASSERT_TRUE(bat.gameObject().GetComponent<Rigidbody>());
  EXPECT_FALSE(bat.gameObject().GetComponent<Rigidbody>()->isKinematic());
  // The sinking is a delayed call that is already pending right after the hit; the test of the
  // timings below follows it to its end.
  EXPECT_TRUE(thug.IsInvoking("MoveDown"));

  game.StepSeconds(1.0f);
  std::vector<Vector3> lying;
  for (const Rigidbody* limb : Limbs(thug)) lying.push_back(limb->position());
  thug.BulletHit();  // a later bullet, or a breaking prop
  // Still one payment: a second one would make the cash twice cashOnDeath.
  EXPECT_EQ(cash(), thug.cashOnDeath);
  game.StepFrames(1);
  for (const Rigidbody* limb : Limbs(thug)) EXPECT_FALSE(limb->isKinematic());
  EXPECT_EQ(bat.parent(), &brokenPieces());
  EXPECT_EQ(ThugCharacterHandler::CountDeadInScene(), 1);
}

TEST_F(ThugDeath, TheRagdollFallsAsOneBody) {
  ThugCharacterHandler& thug = PlaceThug("Simple", {0, 0, 5});
  // The index relies on the order of the bodies in the template's hierarchy; reordering the limbs
  // there would push a different one.
  Rigidbody& chest = *thug.skinsContainer->gameObject().GetComponentsInChildren<Rigidbody>()[1];
  thug.BulletHit();
  // Added after the hit, because the hit is what makes the limbs non-kinematic, and a kinematic
  // body does not respond to forces.
  chest.AddForce({0, 0, thug.bulletImpactForce * 0.2f}, ForceMode::Impulse);
  game.StepSeconds(3.0f);
  // Every limb still hangs at its parent limb's joint.
  for (const Joint* joint : thug.skinsContainer->gameObject().GetComponentsInChildren<Joint>()) {
    // The anchor in world space has to coincide with the limb's own origin, so distances measured
    // from it are distances from the joint.
    const Vector3 own = joint->transform().TransformPoint(joint->anchor);
    EXPECT_LT((own - joint->transform().position()).magnitude(), 1e-4f);
    const Transform& parent = joint->connectedBody->transform();
    const Vector3 restOffset = joint->transform().localPosition();
    EXPECT_NEAR((own - parent.position()).magnitude(), restOffset.magnitude(), 0.08f) << joint->name();
  }
  // The character stood at z = 5 and the push goes towards +z, so the chest must have travelled at
  // least 0.3 that way.
  EXPECT_GT(chest.position().z, 5.3f) << "pushed over backwards";
  EXPECT_LT(chest.position().y, 0.8f) << "lying on the ground";
}

// Follows one death through its stages: limp until 5 s, then frozen and sinking, then switched off
// at 10 s with its height at -2.
TEST_F(ThugDeath, FreezesFiveSecondsAfterDeathSinksToMinusTwoAndGoesFiveLater) {
  ThugCharacterHandler& thug = PlaceThug("Shielded", {0, 0, 3});
  Time::SetTimeScale(0.5f);  // slow motion: the timings are game time
  thug.BulletHit();
  const float killedAt = Time::time();
  // The two steps bracket the freeze: at 4.9 s the limbs are still loose, at 5.1 s they are
  // kinematic.
  game.StepSeconds(4.9f);
  for (const Rigidbody* limb : Limbs(thug)) EXPECT_FALSE(limb->isKinematic());
  game.StepSeconds(0.2f);
  for (const Rigidbody* limb : Limbs(thug)) EXPECT_TRUE(limb->isKinematic()) << "frozen at T + 5 s";
  const float startY = thug.transform().position().y;
  // Now about 7.6 s after death, in the middle of the sinking, so the height must lie strictly
  // between its start and -2.
  game.StepSeconds(2.5f);
  EXPECT_LT(thug.transform().position().y, startY);
  EXPECT_GT(thug.transform().position().y, -2.0f);
  EXPECT_TRUE(thug.gameObject().activeSelf());
  while (Time::time() - killedAt < 10.0f) game.StepFrames(1);
  // One frame more, so that a switch-off due at exactly 10 s has certainly run.
  game.StepFrames(1);
  EXPECT_FLOAT_EQ(thug.transform().position().y, -2.0f);
  EXPECT_FALSE(thug.gameObject().activeSelf());
  EXPECT_EQ(ThugCharacterHandler::CountDeadInScene(), 1) << "a sunk character still counts";
  // Ten seconds of game time at half speed take about 20 real seconds; 19 leaves room for
  // rounding.
  EXPECT_GT(Time::realtimeSinceStartup(), 19.0f) << "twice as long in real time";
}

// Places twelve characters two units apart and looks at the direct children of each skins
// container, one child per look.
TEST_F(EnemyTest, ARandomLookLeavesOneSkinActiveAndTagsOnlyItsColliders) {
  std::set<std::string> seen;
  for (int round = 0; round < 12; ++round) {
    ThugCharacterHandler& thug = PlaceThug("Simple", {static_cast<float>(round) * 2, 0, 0});
    int active = 0;
    for (Transform* look : thug.skinsContainer->children()) {
      const bool on = look->gameObject().activeSelf();
      active += on;
      if (on) seen.insert(look->gameObject().name());
      // The argument asks for inactive objects too, because the colliders of the looks that are
      // switched off are the ones that must stay untagged and on layer 0.
      for (const Collider* c : look->gameObject().GetComponentsInChildren<Collider>(true)) {
        EXPECT_EQ(c->gameObject().CompareTag("Character"), on) << look->gameObject().name();
        EXPECT_EQ(c->gameObject().layer(), on ? 10 : 0);
      }
    }
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(thug.CompareTag("Character")) << "the capsule on the root too";
  }
  // Even with just two equally likely looks, twelve equal picks in a row would come up only once
  // in 2048 runs.
  EXPECT_GE(seen.size(), 2u) << "the looks are picked at random";
}

// The gun flies through where the character stands (and through an armed one's volume).
class GunPass : public EnemyTest {
 protected:
  // Puts the gun at one spot and then at another without travelling between them. The three frames
  // at each give physics time to report an overlap that starts or ends.
  void Pass(GameObject& gun, float fromZ, float toZ) {
    gun.transform().SetPosition({0, 2.5f, fromZ});
    game.StepFrames(3);
    gun.transform().SetPosition({0, 2.5f, toZ});
    game.StepFrames(3);
  }
};

struct Reaction {
  // Completes the template name, so "WithBat" loads ThugWithBat.json, and also serves as the name
  // of the test case.
  const char* kind;
  bool attacks;
};

// GoogleTest finds this by argument-dependent lookup and shows the kind in its messages instead of
// the raw bytes of the struct.
void PrintTo(const Reaction& c, std::ostream* os) {
  *os << c.kind;
}
class GunReaction : public GunPass, public ::testing::WithParamInterface<Reaction> {};

TEST_P(GunReaction, OnlyArmedKindsAttackAndGoBackToTheirReadyPoseAfter) {
  ThugCharacterHandler& thug = PlaceThug(GetParam().kind, {0, 0, 0});
  Animator& animator = AnimatorOf(thug);
  const bool attacks = GetParam().attacks;
  // Starts 20 units away, so that the move closer is a real entry into the character's
  // surroundings.
  GameObject& gun = GunProbe({0, 2.5f, -20});
  if (!attacks) {
    // A volume of its own meets the capsule: still no reason for the unarmed kinds.
    auto& volume = gun.AddComponent<SphereCollider>();
    volume.SetIsTrigger(true);
    volume.SetRadius(1.5f);
  }
  gun.transform().SetPosition({0, 1.5f, -2});
  game.StepFrames(3);
  // Exactly one trigger although the gun stays for three frames: the attack starts on entry and is
  // not repeated while the gun remains.
  EXPECT_EQ(animator.TriggerCount(ThugCharacterHandler::AttackState), attacks ? 1 : 0);
  if (attacks) {
    EXPECT_EQ(animator.currentClip()->name, "Attack") << "the attack can be seen";
  }
  // Leaving is what sends an armed character back to its ready pose; the unarmed kinds must not
  // fire that trigger either.
  gun.transform().SetPosition({0, 2.5f, -30});
  game.StepFrames(3);
  EXPECT_EQ(animator.TriggerCount(ThugCharacterHandler::IdleWithWeapon), attacks ? 1 : 0);
  if (attacks) {
    EXPECT_EQ(animator.currentClip()->name, "IdleWithWeapon");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GunReaction,
                         ::testing::Values(Reaction{"Simple", false}, Reaction{"Shielded", false},
                                           Reaction{"WithBat", true}, Reaction{"WithGun", true}),
                         [](const auto& param) { return std::string(param.param.kind); });

TEST_F(GunPass, SomethingElseInTheVolumeIsNoReason) {
  ThugCharacterHandler& thug = PlaceThug("WithGun");
  GameObject& stray = GunProbe({0, 2.5f, -3});
  // The same body at a place where a gun would count, but retagged before any frame runs, so only
  // the tag can make the difference.
  stray.SetTag("Untagged");
  game.StepFrames(3);
  EXPECT_EQ(AnimatorOf(thug).TriggerCount(ThugCharacterHandler::AttackState), 0);
}

struct Disarming {
  const char* name;
  // Two cases share the kind "WithBat", so the separate name is what keeps the generated test
  // names unique, as GoogleTest requires.
  const char* kind;
  // A plain function pointer, so the lambdas in the list of cases cannot capture anything.
  void (*disarm)(ThugCharacterHandler&);
};

void PrintTo(const Disarming& c, std::ostream* os) {
  *os << c.name;
}
class Disarmed : public GunPass, public ::testing::WithParamInterface<Disarming> {};

TEST_P(Disarmed, ArmedCharactersStopReactingOnceTheWeaponIsGone) {
  ThugCharacterHandler& thug = PlaceThug(GetParam().kind);
  GetParam().disarm(thug);
  Animator& animator = AnimatorOf(thug);
  // Taken after disarming, because that may fire triggers itself: a broken bat sends its owner to
  // IdleState. Only triggers caused by the passing gun would raise the count.
  const int before = animator.triggerCount();
  Pass(GunProbe({0, 2.5f, -20}), -3, -30);
  EXPECT_EQ(animator.TriggerCount(ThugCharacterHandler::AttackState), 0);
  EXPECT_EQ(animator.TriggerCount(ThugCharacterHandler::IdleWithWeapon), 0);
  EXPECT_EQ(animator.triggerCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, Disarmed,
                         ::testing::Values(Disarming{"BatBroken", "WithBat",
                                                     [](ThugCharacterHandler& thug) { thug.OnBatBreak(); }},
                                           Disarming{"BatThugKilled", "WithBat",
                                                     [](ThugCharacterHandler& thug) { thug.BulletHit(); }},
                                           Disarming{"GunThugKilled", "WithGun",
                                                     [](ThugCharacterHandler& thug) { thug.BulletHit(); }}),
                         [](const auto& param) { return std::string(param.param.name); });

// A break reported to the matching kind returns it to idle once; one reported to another kind only
// writes to the development log.
TEST_F(EnemyTest, WeaponBreaksReturnTheirOwnKindToIdleAndOnlyLogForOthers) {
  DevLogCapture devLog;
  ThugCharacterHandler& shielded = PlaceThug("Shielded", {-3, 0, 0});
  ThugCharacterHandler& batter = PlaceThug("WithBat", {3, 0, 0});
  shielded.OnShieldBreak();
  batter.OnBatBreak();
  batter.OnBatBreak();  // already disarmed: nothing
  EXPECT_EQ(AnimatorOf(shielded).TriggerCount(ThugCharacterHandler::IdleState), 1);
  // Still 1 after two calls, so the second break did not fire the trigger again.
  EXPECT_EQ(AnimatorOf(batter).TriggerCount(ThugCharacterHandler::IdleState), 1);
  EXPECT_TRUE(batter.weaponBroken());
  EXPECT_EQ(devLog.CountContaining("Unsupported Thug Type"), 0);

  ThugCharacterHandler& gunner = PlaceThug("WithGun", {0, 0, 6});
  gunner.OnShieldBreak();
  gunner.OnBatBreak();
  shielded.OnBatBreak();
  // One line for each mismatched call: shield and bat on the gunner, bat on the shielded
  // character.
  EXPECT_EQ(devLog.CountContaining("Unsupported Thug Type"), 3);
  EXPECT_EQ(AnimatorOf(gunner).TriggerCount(ThugCharacterHandler::IdleState), 0);
  EXPECT_FALSE(gunner.weaponBroken());
}

// A block placing a character from its list on its platform marker.
struct Placing {
  const char* name;
  bool marker;
  // How many of the two kinds below go into the block's list, in order; 1 means "Simple" alone and
  // 0 leaves the list empty.
  int templates;
  int expected;  // characters placed
};

void PrintTo(const Placing& c, std::ostream* os) {
  *os << c.name;
}
class BlockPlacing : public EnemyTest, public ::testing::WithParamInterface<Placing> {};

// Builds a block with or without a marker, gives it a list of templates and checks how many
// characters appear, where they stand and under which parent.
TEST_P(BlockPlacing, PutsOneRandomCharacterOnTheMarker) {
  const Placing& c = GetParam();
  LoadResult result;
  std::vector<Ref<ThugCharacterHandler>> list;
  for (const char* kind : {"Simple", "WithBat"})
    if (static_cast<int>(list.size()) < c.templates)
      list.emplace_back(game.engine()
                            .assets()
                            .LoadTemplate(std::string("templates/enemies/Thug") + kind + ".json", &result)
                            ->GetComponent<ThugCharacterHandler>());
  GameObject& block = GameObject::Create("Block");
  block.transform().SetPosition({2, 0, 10});
  if (c.marker) {
    GameObject& marker = GameObject::Create("Spot");
    marker.SetLayer(7);
    marker.transform().SetParent(&block.transform());
    marker.transform().SetLocalPosition({1, 0.5f, 2});
  }
  auto& placer = block.AddComponent<ThugCharacterBlock>();
  // The fields are filled in before any frame runs, so the placer has its list by the time the
  // frames below let it work.
  placer.randomThugCharacter = true;
  placer.thugCharacterHandlers = list;
  game.StepFrames(2);
  const auto placed = block.GetComponentsInChildren<ThugCharacterHandler>();
  ASSERT_EQ(static_cast<int>(placed.size()), c.expected);
  // The empty-list case ends here, since the checks below index the first character.
  if (placed.empty()) return;
  // The marker's local (1, 0.5, 2) under a block at (2, 0, 10) gives (3, 0.5, 12) in the world.
  // Without a marker the character stands at the world origin and not at the block, though the
  // block is still its parent.
  const Vector3 expected = c.marker ? Vector3{3, 0.5f, 12} : Vector3{};
  EXPECT_LT((placed[0]->transform().position() - expected).magnitude(), 1e-4f);
  EXPECT_EQ(placed[0]->transform().parent(), &block.transform());
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockPlacing,
                         ::testing::Values(Placing{"OnItsMarker", true, 2, 1},
                                           Placing{"AtTheOriginWithoutMarker", false, 1, 1},
                                           Placing{"NothingFromAnEmptyList", true, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kb::test
