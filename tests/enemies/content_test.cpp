// The shipped enemies and props: every kind loads, has its looks, its ragdoll and its weapon.
#include <ostream>
#include <set>

#include "enemies/SetIk.h"
#include "enemy_fixture.h"
#include "platform/graphics.h"

namespace kb::test {
namespace {

// One row of the table below: the prefab name to place and what the placed character must then
// have.
struct Kind {
  const char* name;
  ThugType type;
  const char* weapon;  // "" for none
  bool breakableWeapon;
};

// GoogleTest finds this function by its signature and prints the name in failure messages, where
// it would otherwise dump the struct's raw bytes.
void PrintTo(const Kind& c, std::ostream* os) {
  *os << c.name;
}

class ShippedThug : public EnemyTest, public ::testing::WithParamInterface<Kind> {};

// The checks go from the body to the weapon: one visible skin, a resting ragdoll inside it, the
// trigger on the root, then whatever the character carries.
TEST_P(ShippedThug, HasLooksARagdollAndItsWeapon) {
  const Kind& k = GetParam();
  ThugCharacterHandler& thug = PlaceThug(k.name);
  EXPECT_EQ(thug.thugType, k.type);
  ASSERT_TRUE(thug.skinsContainer);
  EXPECT_GE(thug.skinsContainer->childCount(), 2);
  EXPECT_TRUE(thug.GetComponent<CapsuleCollider>());
  int looks = 0;
  for (Transform* look : thug.skinsContainer->children()) {
    // The container holds several skins and only the active one is shown, so the inactive ones are
    // passed over. The count after the loop must be exactly 1.
    if (!look->gameObject().activeSelf()) continue;
    ++looks;
    const auto bodies = look->gameObject().GetComponentsInChildren<Rigidbody>();
    EXPECT_GE(bodies.size(), 6u);
    for (const Rigidbody* limb : bodies) {
      // A kinematic limb is not moved by forces, so the ragdoll stays at rest while the character
      // is alive.
      EXPECT_TRUE(limb->isKinematic()) << limb->name();
      EXPECT_TRUE(limb->GetComponent<Collider>()) << limb->name();
    }
    // Joints tie the limbs into one tree, which has one link fewer than it has bodies: 6 bodies
    // need 5 joints. One less would leave a limb loose.
    EXPECT_EQ(look->gameObject().GetComponentsInChildren<Joint>().size(), bodies.size() - 1)
        << "every limb but the root one hangs on a joint";
    EXPECT_FALSE(look->gameObject().GetComponentsInChildren<MeshRenderer>().empty());
  }
  EXPECT_EQ(looks, 1);
  // The first character is tested because comparing two `const char*` with `==` would compare
  // addresses, not text.
  const bool armed = *k.weapon != '\0';
  bool trigger = false;
  // This looks at the root object's own colliders only, and one trigger among them is enough. The
  // bat and gun kinds need one; the other two must have none.
  for (const Collider* c : thug.gameObject().GetComponents<Collider>()) trigger |= c->isTrigger();
  EXPECT_EQ(trigger, k.type == ThugType::WithBat || k.type == ThugType::WithGun);
  ASSERT_EQ(static_cast<bool>(thug.weaponTr), armed);
  // The remaining checks read the weapon, which would be null for an unarmed kind.
  if (!armed) return;
  EXPECT_EQ(thug.weaponTr->gameObject().name(), k.weapon);
  EXPECT_EQ(static_cast<bool>(thug.weaponTr->gameObject().GetComponent<Breakable>()), k.breakableWeapon);
  const SetIk* ik = thug.GetComponent<SetIk>();
  ASSERT_NE(ik, nullptr);
  EXPECT_TRUE(ik->isHolding);
  // The left hand's target sits under the weapon, so the hand follows wherever the weapon moves.
  EXPECT_TRUE(ik->leftHandIk->IsChildOf(*thug.weaponTr));
  EXPECT_EQ(Problems(), 0) << game.log().Dump();
}

// The last argument names each case after its kind, so a failure reads `WithBat` and not an index.
INSTANTIATE_TEST_SUITE_P(Kinds, ShippedThug,
                         ::testing::Values(Kind{"Simple", ThugType::Simple, "", false},
                                           Kind{"Shielded", ThugType::Shielded, "Shield", true},
                                           Kind{"WithBat", ThugType::WithBat, "Bat", true},
                                           Kind{"WithGun", ThugType::WithGun, "Pistol", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EnemyTest, ShippedPropsLoadWithTheirPiecesAndTheExplosiveOneKills) {
  for (const char* name : {"Crate", "Barrel", "ExplosiveBarrel"}) {
    Breakable& prop = PlaceProp(name, {0, 0, 5});
    ASSERT_TRUE(prop.piecesContainer) << name;
    EXPECT_GE(prop.piecesContainer->childCount(), 4) << name;
    EXPECT_EQ(prop.killOnBreak, std::string(name) == "ExplosiveBarrel") << name;
    EXPECT_TRUE(prop.singleModel->gameObject().activeSelf());
    EXPECT_FALSE(prop.piecesContainer->gameObject().activeSelf());
    // Removed at once, so the next prop can stand on the same spot without overlapping this one.
    Object::DestroyImmediate(prop.gameObject());
  }
  // Checked once after the loop, so a problem logged while loading or removing any of the three
  // props fails the test.
  EXPECT_EQ(Problems(), 0) << game.log().Dump();
}

}  // namespace
}  // namespace kb::test
