// What the view follows stays in sight, without a window: a block between the camera and the
// gun is blended thin (and keeps its shadow), one beside the line is not, and the top of what
// lies below the gun is found for its contact shadow; a struck block's pop scales its look only.
#include "render/subject_view.h"

#include <gtest/gtest.h>

#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "render/culling.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

// Works on the gathered draw list alone, so no window or renderer is needed. The camera at (0, 6,
// -10) looks over a gun at (0, 4, 0), which is registered as the subject; each test adds blocks
// around that line and checks how Gather marks them.
class SubjectInSight : public ::testing::Test {
 protected:
  test::HeadlessGame game;
  render::DrawList list;
  GameObject* gun = nullptr;

  void SetUp() override {
    GameObject& camera = GameObject::Create("Main Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0, 6, -10});
    camera.AddComponent<Camera>();
    gun = &Block("Gun", {0, 4, 0}, {0.3f, 0.3f, 1});
    // Parented without keeping its world placement, so the position and scale given here become
    // local to the gun: the barrel ends up at (0, 4, 0.6).
    Block("Barrel", {0, 0, 0.6f}, {0.5f, 0.5f, 0.5f}).transform().SetParent(&gun->transform(), false);
    FeedbackCues::SetSubject(&gun->transform());
  }

  static GameObject& Block(const char* name, Vector3 at, Vector3 scale, Color color = Color::white()) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    go.transform().SetLocalScale(scale);
    MeshRenderer& r = go.AddComponent<MeshRenderer>();
    r.materials = {Material{color, ""}};
    return go;
  }

  // Finds an item by the translation in its column-major matrix, elements 12 to 14. The comparison
  // is exact, so pass positions that floats hold exactly, such as 3.75. A miss records a failure
  // and returns the first item, which needs a list that is not empty.
  const render::MeshItem& ItemAt(Vector3 position) const {
    for (const render::MeshItem& item : list.items())
      if (item.instance.model[12] == position.x && item.instance.model[13] == position.y &&
          item.instance.model[14] == position.z)
        return item;
    ADD_FAILURE() << "no item at " << position.x << ", " << position.y << ", " << position.z;
    return list.items().front();
  }
};

TEST_F(SubjectInSight, WhatStandsBetweenTheCameraAndTheGunIsBlendedThinAndNothingElse) {
  // The line from the camera to the gun passes through (0, 5, -5), the wall's centre. The post
  // covers x 3.5 to 4.5 there and misses the line, and the tower stands beyond the gun's end of
  // it.
  const Vector3 between{0, 5, -5}, beside{4, 5, -5}, behind{0, 2, 8};
  Block("Wall", between, {3, 3, 0.5f});
  Block("Post", beside, {1, 3, 1});
  Block("Tower", behind, {2, 6, 2});
  game.StepFrames(1);
  list.Gather(game.engine());
  EXPECT_EQ(list.subjectMarks().fadedItems, 1);
  const render::MeshItem& wall = ItemAt(between);
  EXPECT_TRUE(wall.faded);
  EXPECT_TRUE(wall.transparent);
  EXPECT_FLOAT_EQ(wall.instance.color[3], render::kOccluderAlpha);
  EXPECT_FALSE(ItemAt(beside).faded);
  EXPECT_FALSE(ItemAt(behind).faded) << "behind the gun, not in front of it";
  EXPECT_FALSE(ItemAt({0, 4, 0}).faded) << "the gun itself";
  // The faded wall is drawn blended but still throws its shadow.
  bool wallBatchCastsShadow = false;
  for (const render::Batch& batch : list.batches())
    if (batch.faded) wallBatchCastsShadow = batch.castShadows;
  EXPECT_TRUE(wallBatchCastsShadow);
  std::vector<uint32_t> order;
  std::vector<render::PassRun> runs;
  // The camera's own matrix serves as the culling volume: the wall is in view, so culling cannot
  // be what removes it. The order holds indices into the list's items.
  render::SelectForPass(list, list.view().projection * list.view().viewMatrix, render::PassKind::Shadow,
                        order, runs);
  bool wallInShadowPass = false;
  for (const uint32_t i : order) wallInShadowPass |= list.items()[i].faded;
  EXPECT_TRUE(wallInShadowPass);
}

TEST_F(SubjectInSight, TheGroundBelowTheGunIsTheTopOfTheHighestBroadSurfaceUnderIt) {
  // The tops are at 1 for the course and 2 for the step, so the step wins. The debris reaches 2.6
  // but is too small, and the aside block reaches 3.5 but covers only x 5 to 7.
  Block("Course", {0, 0.5f, 0}, {4, 1, 10});
  Block("Step", {0, 1.5f, 0}, {4, 1, 2});
  Block("Debris", {0, 2.5f, 0}, {0.2f, 0.2f, 0.2f});  // too small to shade
  Block("Overhead", {0, 8, 0}, {4, 1, 4});            // above the gun
  Block("Aside", {6, 3, 0}, {2, 1, 2});
  game.StepFrames(1);
  list.Gather(game.engine());
  const render::SubjectMarks& marks = list.subjectMarks();
  ASSERT_TRUE(marks.hasSubject);
  EXPECT_EQ(marks.position.y, 4);
  ASSERT_TRUE(marks.hasGround);
  EXPECT_FLOAT_EQ(marks.groundY, 2);

  // At x 20 no block lies underneath. Gather alone is enough to see the move, without stepping the
  // game.
  gun->transform().SetPosition({20, 4, 0});  // over the water
  list.Gather(game.engine());
  EXPECT_FALSE(list.subjectMarks().hasGround);
  FeedbackCues::SetSubject(nullptr);
  list.Gather(game.engine());
  EXPECT_FALSE(list.subjectMarks().hasSubject);
}

TEST_F(SubjectInSight, APopScalesTheLookOfItsObjectAndChildrenAboutItsOriginOnly) {
  GameObject& face = Block("Face", {2, 3, 4}, {6, 1, 1.5f});
  Block("Trim", {0, 0.5f, 0}, {1, 0.1f, 1}).transform().SetParent(&face.transform(), false);
  game.StepFrames(1);
  const render::ScalePop pops[] = {{&face, 1.5f}};
  list.Gather(game.engine(), pops);
  const render::MeshItem& popped = ItemAt({2, 3, 4});
  // The popped width is 6 * 1.5 = 9. The trim sits 0.5 above the face's origin, so the pop lifts
  // it to 3 + 0.5 * 1.5 = 3.75 and thickens it from 0.1 to 0.15.
  EXPECT_FLOAT_EQ(popped.instance.model[0], 9);
  EXPECT_FLOAT_EQ(popped.instance.model[5], 1.5f);
  const render::MeshItem& trim = ItemAt({2, 3.75f, 4});
  EXPECT_FLOAT_EQ(trim.instance.model[5], 0.15f);
  EXPECT_EQ(face.transform().localScale(), Vector3(6, 1, 1.5f)) << "the object itself is untouched";
}

TEST(SegmentThroughItem, TurnedBoxesAreAskedInTheirOwnSpace) {
  render::MeshItem item;
  const Matrix4x4 model = Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler(0, 45, 0), {4, 1, 0.2f});
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) item.instance.model[c * 4 + r] = model.m[c][r];
  EXPECT_TRUE(render::SegmentCrossesItem({-5, 0, -5}, {5, 0, 5}, item)) << "through its middle";
  // Inside the turned slab's world box, but past its thin side.
  EXPECT_FALSE(render::SegmentCrossesItem({1.2f, 0, 1.2f}, {1.0f, 0, 1.3f}, item));
  EXPECT_FALSE(render::SegmentCrossesItem({-5, 2, -5}, {5, 2, 5}, item)) << "above it";
}

}  // namespace
