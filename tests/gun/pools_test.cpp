// The three pools: how many objects the first shots make, where spares and objects in use hang,
// and the first-in first-out order.
#include <gtest/gtest.h>

#include <vector>

#include "game/GameManager.h"
#include "gun/BulletImpactMarkHandler.h"
#include "gun_fixture.h"

namespace kb::test {
namespace {

class Pools : public GunTest {
 protected:
  void SetUp() override {
    // Half a second keeps the wait short in the test that needs marks to expire and return to the
    // pool.
    Configure([](GunController&, BulletSystem& b) { b.bulletMarkVisibilityTime = 0.5f; });
    StartScene();
  }
  Transform* container() { return GameManager::Instance->bulletPoolContainer.Get(); }
  // Inactive objects are included, so the count covers spare marks as well as visible ones. It
  // therefore shows whether a mark was made or used again.
  int MarksMade() {
    int n = 0;
    for (GameObject* root : game.engine().activeScene().rootObjects())
      n += static_cast<int>(root->GetComponentsInChildren<BulletImpactMarkHandler>(true).size());
    return n;
  }
};

// The pool starts empty. The first request makes three, one leaves with the shot, and 3 - 1 = 2
// stay spare; muzzle effects follow the same numbers.
TEST_F(Pools, TheFirstShotMakesThreeOfEachAndLeavesTwoSpares) {
  EXPECT_EQ(BulletsMade(), 0) << "nothing is made before the first shot";
  Play();
  EXPECT_EQ(BulletsMade(), 3);
  ASSERT_EQ(bullets().spareBullets().size(), 2u);
  ASSERT_EQ(bullets().spareMuzzleEffects().size(), 2u);
  ASSERT_EQ(BulletsInUse().size(), 1u);
  ASSERT_EQ(FlashesInUse().size(), 1u);
  BulletHandler& flying = *BulletsInUse()[0];
  EXPECT_TRUE(flying.gameObject().activeSelf());
  EXPECT_TRUE(flying.isFlying());
  EXPECT_TRUE(FlashesInUse()[0]->gameObject().activeSelf());
  for (const auto& spare : bullets().spareBullets()) {
    EXPECT_FALSE(spare->gameObject().activeSelf());
    EXPECT_EQ(spare->transform().parent(), container());
  }
  // It leaves from the muzzle, along it, at the bullet speed.
  const Transform& muzzle = *gun().firingPoint;
  EXPECT_LT((flying.transform().position() - muzzle.position()).magnitude(), 1e-4f);
  const Vector3 v = flying.GetComponent<Rigidbody>()->velocity();
  EXPECT_LT((v - muzzle.forward() * bullets().bulletSpeed).magnitude(), 1e-3f);
}

TEST_F(Pools, FiveShotsInFlightAreFiveBulletsInUseWithTheSparesToppedUpEachTime) {
  Play();
  game.StepFrames(1);
  PlaceGun({0, 3, 0}, 90);  // up into the empty sky
  // The opening shot's bullet can still be in use here, so it is counted instead of assumed.
  const size_t before = BulletsInUse().size();
  for (int shot = 1; shot <= 5; ++shot) {
    // No frame passes between these shots, so no bullet can fly off and return. Each shot takes
    // one spare, and the count of 2 after it shows that one was made to replace it.
    gun().Fire();
    EXPECT_EQ(bullets().spareBullets().size(), 2u) << "shot " << shot;
  }
  game.StepFrames(3);
  int flying = 0;
  for (BulletHandler* b : BulletsInUse()) flying += b->isFlying() ? 1 : 0;
  EXPECT_EQ(flying, static_cast<int>(before) + 5);
  // Every bullet is either in flight or one of the two spares. With one bullet left from the
  // opening shot, that is 1 + 5 = 6 flying and 8 made.
  EXPECT_EQ(BulletsMade(), flying + 2);
}

// Taken from the front, returned to the back: a bullet put back waits behind the older spares.
TEST_F(Pools, BulletsComeBackInTheOrderTheyWereReturned) {
  // The pool is used directly, with no shot fired, so nothing else takes or returns a bullet while
  // the order is checked.
  BulletSystem& system = bullets();
  BulletHandler* first = system.PooledBullet();
  BulletHandler* second = system.PooledBullet();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->transform().parent(), &gun().transform());
  EXPECT_FALSE(first->gameObject().activeSelf()) << "handed out still inactive";
  const Vector3 placed{1, 2, 3};
  first->transform().SetPosition(placed);
  system.SetPooledBullet(*first);
  EXPECT_EQ(first->transform().parent(), container());
  EXPECT_EQ(first->transform().position(), placed) << "re-parenting keeps the world position";
  std::vector<BulletHandler*> order;
  // Call the bullets A, B, C and D. A and B were handed out, leaving C and D spare, and returning
  // A makes the queue C, D, A. Three requests then give C, D, A, so the returned bullet comes
  // third. B was never put back and can't be handed out again.
  for (int i = 0; i < 3; ++i) order.push_back(system.PooledBullet());
  EXPECT_NE(order[0], first);
  EXPECT_NE(order[1], first);
  EXPECT_EQ(order[2], first);
  EXPECT_NE(order[0], second);
}

TEST_F(Pools, MarksAreMadeOnlyWhenNoneIsSpareAndTurnToTheSurface) {
  Play();
  // The angle gives the normal in the y-z plane, measured from +z towards +y: 90 is (0, 1, 0), and
  // 180 further down is (0, 0, -1).
  bullets().BulletImpactMark({0, 0, 4}, 90);  // a floor: its normal points up
  bullets().BulletImpactMark({0, 0, 5}, 90);
  EXPECT_EQ(MarksMade(), 2);
  EXPECT_TRUE(bullets().spareImpactMarks().empty());
  std::vector<BulletImpactMarkHandler*> shown;
  // Marks in use are children of the gun's node in the order they were shown, so shown[0] is the
  // one at z = 4.
  for (Transform* child : gun().transform().children())
    if (auto* m = child->gameObject().GetComponent<BulletImpactMarkHandler>()) shown.push_back(m);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->transform().position(), Vector3(0, 0, 4));
  EXPECT_LT((shown[0]->transform().forward() - Vector3(0, 1, 0)).magnitude(), 1e-4f)
      << "the dust flies off the floor";
  EXPECT_EQ(shown[0]->GetComponent<ParticleSystem>()->playCount(), 1);

  // 0.6 s is past the 0.5 s visibility time set in SetUp, so both marks have gone back to the
  // pool.
  game.StepSeconds(0.6f);
  ASSERT_EQ(bullets().spareImpactMarks().size(), 2u);
  EXPECT_TRUE(shown[0]->idle());
  EXPECT_FALSE(shown[0]->gameObject().activeSelf());
  bullets().BulletImpactMark({0, 0, 6}, 180);  // a wall facing the gun
  EXPECT_EQ(MarksMade(), 2) << "a spare is used again";
  EXPECT_EQ(bullets().spareImpactMarks().size(), 1u);
  EXPECT_EQ(bullets().spareImpactMarks().front().Get(), shown[1]) << "the first returned went first";
  EXPECT_LT((shown[0]->transform().forward() - Vector3(0, 0, -1)).magnitude(), 1e-4f);
}

TEST_F(Pools, NoBulletsPerFireFiresNothingButStillRecoils) {
  Configure([](GunController&, BulletSystem& b) { b.bulletsPerFire = 0; });
  // Configure edits the template, which this scene was already made from: make a new one.
  ASSERT_TRUE(game.LoadScene(0));
  // The new scene needs its first frame before play starts, as in StartScene.
  game.StepFrames(1);
  Play();
  EXPECT_EQ(BulletsMade(), 0);
  EXPECT_TRUE(FlashesInUse().empty());
  // The recoil reaches the body in a physics step, so its velocity is read only after some frames
  // have run.
  game.StepFrames(2);
  EXPECT_GT(body().velocity().magnitude(), 0.1f);
}

TEST_F(Pools, SeveralBulletsPerShotSpreadEveryOne) {
  BulletSystem& system = bullets();
  // Set on the live object, not the template, because the scene is already built and the value is
  // read when the shot is fired.
  system.bulletsPerFire = 4;
  Play();
  ASSERT_EQ(system.firingDirections().size(), 4u);
  const Vector3 f = gun().firingPoint->forward();
  for (const Vector3& d : system.firingDirections()) {
    const Vector3 off = d - f;
    EXPECT_GT(off.magnitude(), 0.0f) << "the first one too";
    // The limit holds for each axis on its own, not for the length of the offset. With a range of
    // 0.1, an offset of (0.1, 0.1, 0.1) passes although it is about 0.17 long.
    for (float c : {off.x, off.y, off.z}) EXPECT_LE(std::fabs(c), system.oneSideMultipleFireAngleRange);
  }
  EXPECT_EQ(BulletsInUse().size(), 4u);
  EXPECT_EQ(FlashesInUse().size(), 4u);
}

}  // namespace
}  // namespace kb::test
