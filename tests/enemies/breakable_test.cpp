// Breakable props: the break, its pieces, and the kill volume of a killing prop.
#include <gmock/gmock.h>

#include "enemies/SetIk.h"
#include "enemy_fixture.h"
#include "support/temp_dir.h"
#include "ui/HapticsManager.h"

namespace kb::test {
namespace {

// The middle of a prop's solid box.
Vector3 Middle(const Breakable& prop) {
  const auto* box = prop.GetComponent<BoxCollider>();
  // The box's centre is local to the prop, so it is turned into a world point that can be shot at.
  // The prop must still have its BoxCollider, as the pointer is used unchecked.
  return prop.transform().TransformPoint(box->center());
}

int Pieces(Transform& container) {
  return container.childCount();
}

TEST_F(EnemyTest, ABulletBreaksACrateIntoFlyingPieces) {
  Breakable& crate = PlaceProp("Crate", {0, 0, 4});
  // Counted before the shot, because the break moves the pieces out of this container and leaves
  // it empty.
  const int pieces = crate.piecesContainer->childCount();
  ParticleSystem& burst = *crate.breakingPS;
  Shoot(Middle(crate));
  game.StepFrames(6);
  ASSERT_TRUE(crate.broken());
  EXPECT_FALSE(crate.singleModel->gameObject().activeSelf());
  EXPECT_FALSE(crate.GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(burst.playCount(), 1);
  EXPECT_EQ(crate.piecesContainer->childCount(), 0);
  ASSERT_EQ(Pieces(brokenPieces()), pieces);
  for (Transform* piece : brokenPieces().children()) {
    const auto* body = piece->gameObject().GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Each piece gets the whole of blocksMassAfterBreak; the mass is not shared out among the
    // pieces.
    EXPECT_EQ(body->mass(), crate.blocksMassAfterBreak);
    EXPECT_EQ(body->angularDrag(), 0.0f);
    EXPECT_TRUE(piece->gameObject().GetComponent<MeshCollider>()->convex());
    EXPECT_EQ(piece->gameObject().layer(), 0);
  }
  // An ASSERT, since the next lines index the first request and an empty list has none.
  ASSERT_EQ(HapticsManager::Requests().size(), 1u);
  EXPECT_EQ(HapticsManager::Requests()[0].type, HapticsType::Medium);
  EXPECT_EQ(HapticsManager::Requests()[0].intensity, 35);
}

TEST_F(EnemyTest, PiecesFlyOffAtTheExplosionSpeedInEveryDirection) {
  Breakable& barrel = PlaceProp("Barrel", {0, 0, 4});
  barrel.explosionPower = 9;
  game.StepFrames(1);
  Shoot(Middle(barrel));
  // The frame of the break: the pieces have their speed, not yet changed by a step.
  Vector3 sum;
  // Steps one frame at a time and stops at the first one that shows pieces, giving up after six.
  // Running a fixed number of frames would let later physics steps change the speeds measured
  // below.
  for (int frame = 0; frame < 6 && Pieces(brokenPieces()) == 0; ++frame) game.StepFrames(1);
  ASSERT_GT(Pieces(brokenPieces()), 0);
  for (Transform* piece : brokenPieces().children()) {
    const Vector3 v = piece->gameObject().GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.magnitude(), 9.0f, 0.5f);
    sum += v.normalized();
  }
  // Unit vectors add up to a length equal to their count only if they all point the same way: two
  // opposite ones give 0, two at right angles about 1.41, two alike 2. The check therefore needs a
  // prop with at least two pieces.
  EXPECT_LT(sum.magnitude(), static_cast<float>(Pieces(brokenPieces()))) << "not all one way";
}

TEST_F(EnemyTest, TwoBulletsInOneStepBreakItOnce) {
  Breakable& crate = PlaceProp("Crate", {0, 0, 4});
  const int pieces = crate.piecesContainer->childCount();
  int breaks = 0;
  crate.onBreak.AddListener([&] { ++breaks; });
  // Both balls are made before any frame runs and start equally far from their targets, 0.2 to
  // either side of the middle, so they arrive together and the second meets a crate that the first
  // is already breaking.
  Shoot(Middle(crate) + Vector3{-0.2f, 0, 0});
  Shoot(Middle(crate) + Vector3{0.2f, 0, 0});
  game.StepFrames(6);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(HapticsManager::Requests().size(), 1u);
  EXPECT_EQ(Pieces(brokenPieces()), pieces);
  EXPECT_EQ(crate.breakingPS->playCount(), 1);
}

TEST_F(EnemyTest, WhatIsNotABulletBreaksNothing) {
  Breakable& crate = PlaceProp("Crate", {0, 0, 4});
  Shoot(Middle(crate), "Gun");
  // Set 0.3 aside so that the two balls do not start in the same place.
  Shoot(Middle(crate) + Vector3{0.3f, 0, 0}, "Untagged");
  game.StepFrames(6);
  EXPECT_FALSE(crate.broken());
  EXPECT_TRUE(crate.singleModel->gameObject().activeSelf());
  EXPECT_TRUE(HapticsManager::Requests().empty());
}

TEST_F(EnemyTest, AnEmptyPiecesContainerJustHidesTheModel) {
  Breakable& crate = PlaceProp("Crate", {0, 0, 4});
  // Counts down because each child leaves the container at once and those after it move up. With
  // three children the indices go 2, 1, 0; counting up would skip some.
  for (int i = crate.piecesContainer->childCount() - 1; i >= 0; --i)
    Object::DestroyImmediate(crate.piecesContainer->GetChild(i).gameObject());
  Shoot(Middle(crate));
  game.StepFrames(6);
  EXPECT_TRUE(crate.broken());
  EXPECT_FALSE(crate.singleModel->gameObject().activeSelf());
  EXPECT_EQ(Pieces(brokenPieces()), 0);
  EXPECT_EQ(HapticsManager::Requests().size(), 1u);
}

// An explosive barrel between characters.
class KillVolume : public EnemyTest {
 protected:
  int Dead(const std::vector<ThugCharacterHandler*>& thugs) {
    int n = 0;
    for (const ThugCharacterHandler* t : thugs) n += t->isDead();
    return n;
  }
};

TEST_F(KillVolume, KillsOnlyTheFirstOfTwoCharactersInRange) {
  ThugCharacterHandler& left = PlaceThug("Simple", {-1.2f, 0, 5});
  ThugCharacterHandler& right = PlaceThug("Shielded", {1.2f, 0, 5});
  Breakable& barrel = PlaceProp("ExplosiveBarrel", {0, 0, 5});
  Shoot(Middle(barrel));
  game.StepFrames(8);
  ASSERT_TRUE(barrel.broken());
  EXPECT_EQ(Dead({&left, &right}), 1);
  // Either character may be the one caught, so the expected cash is read from whichever died.
  // Equality also shows that the survivor paid nothing.
  EXPECT_EQ(cash(), left.isDead() ? left.cashOnDeath : right.cashOnDeath);
  // The survivor still stands in range, so a volume left on after its first kill would catch it
  // during this second.
  game.StepSeconds(1.0f);
  EXPECT_EQ(Dead({&left, &right}), 1) << "one break kills one";
}

TEST_F(KillVolume, ADeadCharacterIsNotCaughtTheLivingOneIs) {
  ThugCharacterHandler& dead = PlaceThug("WithGun", {-1.2f, 0, 5});  // its volume stays on its root
  ThugCharacterHandler& living = PlaceThug("Simple", {1.2f, 0, 5});
  dead.BulletHit();
  // Read after the first death, so that its reward is part of the baseline. The final check then
  // allows only the living character's reward on top, and a second payment for the dead one would
  // fail it.
  const int paid = cash();
  Breakable& barrel = PlaceProp("ExplosiveBarrel", {0, 0, 5});
  Shoot(Middle(barrel));
  game.StepFrames(8);
  EXPECT_TRUE(living.isDead());
  EXPECT_EQ(cash(), paid + living.cashOnDeath);
}

TEST_F(KillVolume, CatchingNobodyKillsNobodyAndStaysArmed) {
  Breakable& barrel = PlaceProp("ExplosiveBarrel", {0, 0, 5});
  Shoot(Middle(barrel));
  game.StepFrames(8);
  ASSERT_TRUE(barrel.broken());
  // Placed only after the break has found nobody, 1.5 units from the barrel. Unlike after a kill,
  // the volume is still on and catches whoever comes next.
  ThugCharacterHandler& late = PlaceThug("Simple", {0, 0, 6.5f});  // walks into the volume
  game.StepFrames(3);
  EXPECT_TRUE(late.isDead());
}

TEST_F(KillVolume, APropWhoseSolidIsNoBoxKeepsItsVolumeOnAtTheBreak) {
  ThugCharacterHandler& near = PlaceThug("Simple", {1.2f, 0, 5});
  Breakable& barrel = PlaceProp("ExplosiveBarrel", {0, 0, 5});
  // The same barrel with an upright capsule for its solid in place of the box it came with.
  const Vector3 middle = Middle(barrel);
  const auto* box = barrel.GetComponent<BoxCollider>();
  // Copied out before the box is destroyed, since the pointer is dead after that. The point to
  // shoot at is taken earlier for the same reason: Middle() reads the box.
  const Vector3 centre = box->center(), size = box->size();
  Object::DestroyImmediate(barrel.GetComponent<BoxCollider>());
  CapsuleCollider& drum = barrel.gameObject().AddComponent<CapsuleCollider>();
  drum.SetCenter(centre);
  // The capsule fills the box's width and height: a box 1 wide and 2 high gives radius 0.5 and
  // height 2.
  drum.SetRadius(0.5f * size.x);
  drum.SetHeight(size.y);
  game.StepFrames(1);
  Shoot(middle);
  game.StepFrames(8);
  ASSERT_TRUE(barrel.broken());
  // The solid box is gone, so the box found here is the kill volume, as the trigger check
  // confirms. A break that switched off whatever box it found would disarm the barrel.
  const auto* volume = barrel.GetComponent<BoxCollider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger());
  EXPECT_TRUE(near.isDead()) << "the kill volume stayed on and caught the character";
}

TEST_F(EnemyTest, BreakingACarriedShieldOrBatCallsItsCharacter) {
  ThugCharacterHandler& shielded = PlaceThug("Shielded", {-2, 0, 4});
  ThugCharacterHandler& batter = PlaceThug("WithBat", {2, 0, 4});
  // The shots go at the carried weapon's own Breakable, not at the body, so both characters must
  // outlive the hits.
  Shoot(Middle(*shielded.weaponTr->gameObject().GetComponent<Breakable>()));
  Shoot(Middle(*batter.weaponTr->gameObject().GetComponent<Breakable>()));
  game.StepFrames(8);
  // Each character shows the call in its own way: the shield's bearer is sent to its idle state
  // once, the bat's bearer records that its weapon is broken.
  EXPECT_EQ(shielded.GetComponent<Animator>()->TriggerCount(ThugCharacterHandler::IdleState), 1);
  EXPECT_TRUE(batter.weaponBroken());
  EXPECT_FALSE(shielded.isDead());
  EXPECT_FALSE(batter.isDead());
  EXPECT_EQ(shielded.weaponTr->gameObject().tag(), "Breakable") << "the character's tagging left it alone";
  EXPECT_FALSE(shielded.GetComponent<SetIk>()->isHolding) << "nothing left to hold";
  EXPECT_FALSE(batter.GetComponent<SetIk>()->isHolding);
}

TEST(BreakableLoad, AKillingPropWithItsOwnRigidBodyFailsToLoadNamingIt) {
  TempDir assets("kickback-props");
  WriteFile(assets.path() / "settings/project.json", R"({"scenes": ["scenes/s.json"]})");
  WriteFile(assets.path() / "scenes/s.json", R"({"objects": [{"name": "Keg", "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody"},
      {"type": "Breakable", "killOnBreak": true, "killingRange": 3}]}]})");
  HeadlessGame game(assets.path());
  // Kept as a result rather than asserted directly, because its message carries the load error
  // examined below.
  const ::testing::AssertionResult loaded = game.LoadScene(0);
  ASSERT_FALSE(loaded);
  // Component 2 is the Breakable, counting from 0 after the BoxCollider and the Rigidbody: the
  // error points at the prop, not at the body it conflicts with.
  EXPECT_THAT(loaded.message(), ::testing::HasSubstr("/objects/0/components/2"));
  EXPECT_THAT(loaded.message(), ::testing::HasSubstr("\"Keg\""));
  EXPECT_THAT(loaded.message(), ::testing::HasSubstr("rigid body"));
}

}  // namespace
}  // namespace kb::test
