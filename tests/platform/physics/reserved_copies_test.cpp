// A body copied in play from a template with room set aside (a bullet) takes a constraints list
// kept for it; whichever list it takes, it ends up with the template's constraints.
#include "physics_fixture.h"
#include "platform/memory.h"

namespace kb::testing {
namespace {

class ReservedCopies : public PhysicsFixture {};

TEST_F(ReservedCopies, ACopiedBodyKeepsItsTemplatesConstraintsWhateverListItTakes) {
  using RC = RigidbodyConstraints;
  GameObject& original = Object("Template", {0, 5, 0});
  Rigidbody& authored = original.AddComponent<Rigidbody>();
  authored.SetConstraints(RC::FreezePositionX | RC::FreezeRotationZ);
  Rigidbody::SetAsideConstraintLists(2);
  Memory::ReserveCopies(original, 2);
  EXPECT_EQ(Object("Loaded", {}).AddComponent<Rigidbody>().constraints(), RC::None)
      << "a body made outside a reserved copy";
  for (int copy = 0; copy < 3; ++copy) {  // the third has no list waiting
    Ref<GameObject> made = Instantiate(original);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetComponent<Rigidbody>()->constraints(), authored.constraints()) << "copy " << copy;
  }
  EXPECT_EQ(Object("After", {}).AddComponent<Rigidbody>().constraints(), RC::None);
}

}  // namespace
}  // namespace kb::testing
