// What the development build does differently, and that the shipped build does not.
#include <gmock/gmock.h>

#include "common/Extensions.h"
#include "course_fixture.h"

namespace kb::test {
namespace {

using ::testing::ElementsAre;

// Runs each course in whichever build the test was compiled for and picks the expected result with
// `IsDevelopmentMode()` where the two builds differ. The catalogue goes into `assets` first,
// because `StartGame` writes the files and assembles the level. Level i of the catalogue holds i
// middle blocks, so the placed blocks show which entry was loaded.
class DevelopmentTest : public CourseTest {
 protected:
  void MakeCatalogue() {
    assets.AddBlock("Starting", 5);
    assets.AddBlock("EB1_L1_H1", 4);
    assets.AddBlock("Ending", 6);
    assets.AddLevel({});
    assets.AddLevel({"EB1_L1_H1"});
    assets.AddLevel({"EB1_L1_H1", "EB1_L1_H1"});
  }
};

TEST_F(DevelopmentTest, BlockAndLevelNamesDescribeTheCourseOnlyInDevelopment) {
  MakeCatalogue();
  StartGame();
  GameObject* root = GameObject::FindWithTag("Level");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names;
  for (Transform* block : PlacedBlocks()) names.push_back(block->gameObject().name());
  if (AddOns::Extensions::IsDevelopmentMode()) {
    // The index counts from 0 and the player's level from 1, so the first level shows both as 0
    // and 1.
    EXPECT_EQ(root->name(), "Level_0_(PlayerLev:1)");
    // `rfind(text, 0) == 0` is a prefix test, so whatever follows the kind in the name is left
    // open.
    EXPECT_EQ(names.front().rfind("0-Starting", 0), 0u) << names.front();
    EXPECT_EQ(names.back().rfind("1-Ending", 0), 0u) << names.back();
  } else {
    EXPECT_EQ(root->name(), "Level");
    EXPECT_EQ(names.front().rfind("Starting", 0), 0u) << names.front();
  }
}

TEST_F(DevelopmentTest, ACustomLevelIsShownOnlyInDevelopment) {
  MakeCatalogue();
  SceneOptions options;
  // Custom levels count from 1: (6 - 1) % 3 = 2. Without the option the saved level 1 gives index
  // 0.
  options.customLevel = 6;  // wraps to the third entry
  StartGame(options);
  EXPECT_EQ(levels().currentLevelPrefab(), AddOns::Extensions::IsDevelopmentMode() ? 2 : 0);
  EXPECT_EQ(LevelRootCount(), 1);
}

TEST_F(DevelopmentTest, SeeCustomLevelNeedsANumber) {
  MakeCatalogue();
  StartGame();
  levels().customLevel = 0;
  // Zero stands for "not set": the call logs and leaves the level already loaded in place.
  levels().SeeCustomLevel();
  EXPECT_EQ(devLog.CountContaining("Please provide the custom level number first"), 1);
  EXPECT_EQ(levels().currentLevelPrefab(), 0);
  levels().customLevel = 2;
  levels().SeeCustomLevel();
  EXPECT_EQ(levels().currentLevelPrefab(), 1);
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "EB1_L1_H1", "Ending"));
}

TEST_F(DevelopmentTest, TheToastIsALogLineHeadless) {
  MakeCatalogue();
  StartGame();
  GameManager::ShowAndroidToast("Saved!");
  if (AddOns::Extensions::IsDevelopmentMode())
    EXPECT_EQ(game().log().CountContaining("ANDROID TOAST: Saved!"), 1) << game().log().Dump();
  else
    EXPECT_EQ(game().log().CountContaining("Toast: Saved!"), 1) << game().log().Dump();
}

}  // namespace
}  // namespace kb::test
