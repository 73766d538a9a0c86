// The bot's lines of sight: the ball that rules rays out before the exact box test must never
// rule out a ray the exact test finds entering the box (the bot would then not see a platform or
// a target it used to see, and play differently), and a remembered ball must follow its collider.
#include "app/bot/sight.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "support/headless_game.h"

namespace kb::app {
namespace {

enum class Kind { Box, Capsule, Sphere };

struct Placement {
  std::string name;
  Kind kind;
  Vector3 parentPosition, parentEuler, parentScale;
  Vector3 position, euler, scale;
  // Far from a rotation with uniform scale the rounding the ball allows for grows past the
  // world, and the exact test decides every ray.
  bool ballRulesOut = true;
};

// clang-format off
const Placement kPlacements[] = {
    {"UnitBox", Kind::Box, {}, {}, {1, 1, 1}, {}, {}, {1, 1, 1}},
    {"LongPlatformFarDownTheCourse", Kind::Box, {}, {}, {1, 1, 1}, {3, -2, 420}, {0, 30, 0}, {6, 1, 40}},
    {"TurnedUnderASquashedParent", Kind::Box, {0, 5, 60}, {}, {5, 0.2f, 1}, {1, 2, 3}, {30, 45, 10}, {1, 1, 1}},
    {"TinyPiece", Kind::Box, {}, {}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {10, 20, 30}, {1e-3f, 2e-3f, 1e-3f}},
    {"FarFromTheOrigin", Kind::Box, {}, {}, {1, 1, 1}, {9000, 40, -7000}, {0, 90, 0}, {2, 2, 2}},
    {"FlatSlab", Kind::Box, {}, {}, {1, 1, 1}, {0, 0, 20}, {5, 0, 5}, {50, 0.01f, 50}, false},
    {"CapsuleBoneOfAFallenEnemy", Kind::Capsule, {4, 1, 80}, {0, 180, 90}, {1.3f, 1.3f, 1.3f}, {0.2f, 0.6f, 0}, {12, 0, 70}, {1, 1, 1}},
    {"SphereWithAnOffsetCentre", Kind::Sphere, {}, {}, {1, 1, 1}, {-3, 1, 15}, {}, {2, 0.5f, 1}},
};
// clang-format on

void PrintTo(const Placement& placement, std::ostream* out) {
  *out << placement.name;
}

class SightTest : public ::testing::TestWithParam<Placement> {
 protected:
  // The collider of the placement, its own box offset from its object's origin.
  const Collider& Build(const Placement& p) {
    GameObject& parent = GameObject::Create("Parent");
    parent.transform().SetPosition(p.parentPosition);
    parent.transform().SetEulerAngles(p.parentEuler);
    parent.transform().SetLocalScale(p.parentScale);
    GameObject& go = GameObject::Create("Seen");
    go.transform().SetParent(&parent.transform(), false);
    go.transform().SetLocalPosition(p.position);
    go.transform().SetLocalEulerAngles(p.euler);
    go.transform().SetLocalScale(p.scale);
    switch (p.kind) {
      case Kind::Box: {
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({1.5f, 0.5f, 2.0f});
        box.SetCenter({0.25f, -0.1f, 0.3f});
        return box;
      }
      case Kind::Capsule: {
        auto& capsule = go.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.2f);
        capsule.SetHeight(1.1f);
        capsule.SetDirection(0);
        return capsule;
      }
      case Kind::Sphere: {
        auto& sphere = go.AddComponent<SphereCollider>();
        sphere.SetRadius(0.7f);
        sphere.SetCenter({0.4f, 0, -0.2f});
        return sphere;
      }
    }
    return go.AddComponent<BoxCollider>();
  }

  test::HeadlessGame game;
};

// Rays at the box's corners, edge middles and face centres, from all around, each also nudged a
// little off its aim: the ones that graze the box are where rounding decides.
TEST_P(SightTest, TheBallNeverRulesOutARayTheExactTestAccepts) {
  const Collider& collider = Build(GetParam());
  SeenShape shape;
  ASSERT_TRUE(See(collider, shape));
  const Matrix4x4 toWorld = collider.transform().localToWorldMatrix();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int entering = 0, missing = 0;
  for (int ix = 0; ix <= 2; ++ix)
    for (int iy = 0; iy <= 2; ++iy)
      for (int iz = 0; iz <= 2; ++iz) {
        const Vector3 local{shape.lo.x + (shape.hi.x - shape.lo.x) * 0.5f * static_cast<float>(ix),
                            shape.lo.y + (shape.hi.y - shape.lo.y) * 0.5f * static_cast<float>(iy),
                            shape.lo.z + (shape.hi.z - shape.lo.z) * 0.5f * static_cast<float>(iz)};
        const Vector3 aim = toWorld.MultiplyPoint3x4(local);
        for (int shot = 0; shot < 40; ++shot) {
          const Vector3 from = aim + Vector3{unit(random), unit(random), unit(random)} * 80.0f;
          const float nudge = shot % 4 == 0 ? 0.0f : std::pow(10.0f, -1.0f - static_cast<float>(shot % 5));
          const Vector3 off = Vector3{unit(random), unit(random), unit(random)} * nudge;
          const Vector3 direction = (aim + off - from).normalized();
          for (const float range : {1000.0f, 60.0f, (aim - from).magnitude()}) {
            const SightRay ray(from, direction, range);
            if (RayIntoBox(shape, ray) < 0) continue;
            ++entering;
            EXPECT_TRUE(MayMeet(shape, ray)) << "from " << from.x << ", " << from.y << ", " << from.z
                                             << " towards " << aim.x << ", " << aim.y << ", " << aim.z;
          }
        }
      }
  EXPECT_GT(entering, 100);
  // And it does rule out what passes well clear of the box.
  for (int shot = 0; shot < 100; ++shot) {
    const Vector3 side = Vector3::Cross(Vector3{unit(random), unit(random), unit(random)}, Vector3::up());
    const Vector3 from = shape.centre + side.normalized() * (shape.radius * 3.0f + 20.0f) + Vector3{0, 50, 0};
    const SightRay ray(from, Vector3{0, -1, 0}, 1000.0f);
    EXPECT_LT(RayIntoBox(shape, ray), 0.0f);
    missing += MayMeet(shape, ray) ? 0 : 1;
  }
  if (GetParam().ballRulesOut) {
    EXPECT_GT(missing, 90);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, SightTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& placement) {
                           return placement.param.name;
                         });

class ShapeMemoryTest : public ::testing::Test {
 protected:
  // Whether the look sees the collider, and whether a ray straight down through `x` may meet it.
  bool SeenBelow(ShapeMemory& memory, float x) {
    std::vector<SeenShape> shapes;
    memory.SeeWhereTheyStand(shapes);
    if (shapes.empty()) return false;
    const SightRay ray({x, 50, 0}, {0, -1, 0}, 1000.0f);
    return MayMeet(shapes[0], ray) && RayIntoBox(shapes[0], ray) >= 0;
  }

  test::HeadlessGame game;
};

TEST_F(ShapeMemoryTest, TheRememberedBallFollowsItsColliderAndItsBox) {
  GameObject& go = GameObject::Create("Platform");
  auto& box = go.AddComponent<BoxCollider>();
  ShapeMemory memory;
  memory.Keep({Ref<Collider>(box)});
  EXPECT_TRUE(SeenBelow(memory, 0));
  EXPECT_FALSE(SeenBelow(memory, 30));

  go.transform().SetPosition({30, 0, 0});  // moved
  EXPECT_TRUE(SeenBelow(memory, 30));
  EXPECT_FALSE(SeenBelow(memory, 0));

  box.SetSize({70, 1, 1});  // grown back over the old place, not moved
  EXPECT_TRUE(SeenBelow(memory, 0));

  GameObject& parent = GameObject::Create("Carrier");
  go.transform().SetParent(&parent.transform(), true);
  parent.transform().SetPosition({-200, 0, 0});  // carried off by its parent
  EXPECT_FALSE(SeenBelow(memory, 0));
  EXPECT_TRUE(SeenBelow(memory, -170));

  box.SetEnabled(false);
  EXPECT_FALSE(SeenBelow(memory, -170));
  box.SetEnabled(true);
  Object::Destroy(go);
  game.StepFrames(1);
  EXPECT_FALSE(SeenBelow(memory, -170));
}

}  // namespace
}  // namespace kb::app
