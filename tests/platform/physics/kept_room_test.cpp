// Room kept for objects that never used it: once they are gone, so is their room, however many
// levels have set some aside before (each level's props keep room for their pieces).
#include "physics_fixture.h"

namespace kb::testing {
namespace {

class KeptRoom : public PhysicsFixture {};

TEST_F(KeptRoom, RoomOfObjectsGoneDoesNotPileUpLevelAfterLevel) {
  constexpr int kLevels = 30, kProps = 100;
  size_t most = 0;
  for (int level = 0; level < kLevels; ++level) {
    std::vector<GameObject*> props;
    for (int i = 0; i < kProps; ++i) {
      GameObject& prop = Object("Prop", {0, 0, static_cast<float>(i)});
      world().ReserveRoomFor(prop, 1, 1);
      props.push_back(&prop);
    }
    most = std::max(most, world().keptRoomCount());
    for (GameObject* prop : props) Object::DestroyImmediate(prop);
  }
  // Each prop keeps a body and a collider; the room of the props gone may wait a while.
  EXPECT_LE(most, 4u * 2 * kProps) << "kept for " << kLevels * kProps << " props made in all";
  EXPECT_GE(most, 2u * kProps) << "the props alive keep theirs";
}

}  // namespace
}  // namespace kb::testing
