// Laying a course out of the catalogues.
#include <gmock/gmock.h>

#include "course_fixture.h"
#include "game/LevelBlocks_SO.h"
#include "game/Prefs.h"

namespace kb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

// Lays out small courses from made-up catalogues and checks which blocks are placed and where.
// Each test fills `assets`, calls `StartGame`, then reads the children of the level root through
// `PlacedKinds` and `PlacedCentres`. Starting and Ending are put round the level's own list, and
// each centre lies at the previous centre plus both half lengths. Half lengths come from the
// marker child of the template, so the numbers given to `AddBlock` decide the expected positions.
// The later tests bend one input at a time: markers, duplicate or absent kinds, and level indices.
class LevelAssemblyTest : public CourseTest {};

TEST_F(LevelAssemblyTest, BlocksAreLaidEndToEndFromTheirMeasuredHalfLengths) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("EB1_L1_H1", 10);
  assets.AddBlock("EB1_L1_H2", 4);
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1", "EB1_L1_H2"});
  SceneOptions options;
  options.levelManagerPosition = {2, 1, 3};
  StartGame(options);

  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "EB1_L1_H1", "EB1_L1_H2", "Ending"));
  // Centre to centre: 0 + 5 + 10 = 15, then 15 + 10 + 4 = 29, then 29 + 4 + 6 = 39.
  EXPECT_THAT(PlacedCentres(), ElementsAre(FloatEq(0), FloatEq(15), FloatEq(29), FloatEq(39)));
  // The level root sits on the level manager; the course runs along world +z from there.
  GameObject* root = GameObject::FindWithTag("Level");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->transform().parent(), &levels().transform());
  EXPECT_EQ(root->transform().position(), Vector3(2, 1, 3));
  // World position adds the level manager's own: z is 3 + 39 = 42, while x and y stay at 2 and 1.
  EXPECT_EQ(PlacedBlocks().back()->position(), Vector3(2, 1, 42));
}

TEST_F(LevelAssemblyTest, AnEmptyLevelIsJustTheStartAndTheFinish) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("Ending", 6);
  assets.AddLevel({});
  StartGame();
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "Ending"));
  EXPECT_THAT(PlacedCentres(), ElementsAre(FloatEq(0), FloatEq(11)));
}

TEST_F(LevelAssemblyTest, AMisplacedStartOrFinishBecomesAnOrdinaryBlockAndIsLoggedOnce) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("EB1_L2_H1", 2);
  assets.AddBlock("EB1_L3_H1", 3);
  assets.AddBlock("Ending", 6);
  // The listed Ending comes out as EB1_L2_H1, while the finish added after the list is untouched.
  assets.AddLevel({"Ending", "EB1_L3_H1"});
  StartGame();
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "EB1_L2_H1", "EB1_L3_H1", "Ending"));
  EXPECT_EQ(devLog.CountContaining("Starting or Ending Block Was found in between a level!"), 1)
      << devLog.Dump();
}

TEST_F(LevelAssemblyTest, LoadingAgainLeavesExactlyOneLevel) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("EB1_L1_H1", 4);
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1"});
  assets.AddLevel({"EB1_L1_H1", "EB1_L1_H1"});
  StartGame();
  ASSERT_EQ(LevelRootCount(), 1);

  // No frame is stepped between this call and the count, so the old level must be gone by the time
  // the call returns.
  levels().LoadNextLevel();
  EXPECT_EQ(LevelRootCount(), 1);
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "EB1_L1_H1", "EB1_L1_H1", "Ending"));
  // Loading the next level also saves its number, so the reload of the current level below stays
  // on the second entry.
  EXPECT_EQ(AddOns::Prefs::UserLev(), 2);

  levels().LoadCurrentLevel();
  EXPECT_EQ(LevelRootCount(), 1);

  // A scene reload builds everything afresh: still one course.
  SceneManager::LoadScene(0);
  game().StepFrames(2);
  EXPECT_EQ(LevelRootCount(), 1);
}

TEST_F(LevelAssemblyTest, PlacedCopiesLoseTheLengthMarkerWhileTemplatesKeepIt) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("EB1_L1_H1", 4);
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1"});
  StartGame();
  // Gone at once, not at the end of the frame: what runs next in the frame never sees a marker.
  levels().LoadLevel(0);
  // Guards the loop: with no blocks placed its checks would pass without testing anything.
  ASSERT_EQ(PlacedBlocks().size(), 3u);
  for (Transform* block : PlacedBlocks()) {
    for (Transform* child : block->children())
      EXPECT_FALSE(child->CompareTag("BlockScaler")) << block->gameObject().name() << " kept its marker";
    EXPECT_NE(block->Find("Platform"), nullptr) << "the rest of the block is copied";
  }
  // Measuring again (what a new level manager does) gives the same lengths.
  levels().levelBlocksData->ReadAllBlocksLengths();
  // The lengths are read from the templates. Had placing a block stripped the marker from its
  // template, a second reading would give 0 here.
  std::vector<float> halves;
  for (const LevelBlock& entry : levels().levelBlocksData->levelBlocks)
    halves.push_back(entry.halfBlockLength);
  EXPECT_THAT(halves, ElementsAre(FloatEq(5), FloatEq(4), FloatEq(6)));
}

// Templates should carry one marker; with two, the length is the first one's and only the last
// one leaves the copy.
TEST_F(LevelAssemblyTest, WithTwoMarkersTheFirstMeasuresAndTheLastIsRemoved) {
  assets.AddBlock("Starting", 5);
  // The template's name differs from the kind, which is how an entry can point at a template made
  // separately.
  assets.AddEntry("EB1_L1_H1", assets.AddTemplate("TwoMarkers", std::vector<float>{2, 7}));
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1"});
  StartGame();
  // The first marker gives 0 + 5 + 2 = 7 and 7 + 2 + 6 = 15; measuring by the second would give 12
  // and 25.
  EXPECT_THAT(PlacedCentres(), ElementsAre(FloatEq(0), FloatEq(7), FloatEq(15)));
  std::vector<float> kept;
  for (Transform* child : PlacedBlocks().at(1)->children())
    if (child->CompareTag("BlockScaler")) kept.push_back(child->localScale().z);
  // What stays in the copy is the marker of 2, so the one of 7 was removed.
  EXPECT_THAT(kept, ElementsAre(FloatEq(2)));
}

TEST_F(LevelAssemblyTest, TheFirstCatalogueEntryOfAKindWins) {
  assets.AddBlock("Starting", 5);
  assets.AddEntry("EB1_L1_H1", assets.AddTemplate("FirstChoice", 2));
  assets.AddEntry("EB1_L1_H1", assets.AddTemplate("SecondChoice", 7));
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1"});
  StartGame();
  // `PlacedKinds` lists template names, not catalogue kinds, so it tells the two entries of the
  // same kind apart.
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "FirstChoice", "Ending"));
  EXPECT_THAT(PlacedCentres(), ElementsAre(FloatEq(0), FloatEq(7), FloatEq(15)));
}

TEST_F(LevelAssemblyTest, AKindMissingFromTheCatalogueIsLoggedAndSkipped) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("EB1_L1_H1", 4);
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1", "GB1_L2_H2", "EB1_L1_H1"});
  StartGame();
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "EB1_L1_H1", "EB1_L1_H1", "Ending"));
  // The missing block has no length: its neighbours close up over it.
  EXPECT_THAT(PlacedCentres(), ElementsAre(FloatEq(0), FloatEq(9), FloatEq(17), FloatEq(27)));
  EXPECT_EQ(devLog.CountContaining("No block was found against block type : GB1_L2_H2"), 1) << devLog.Dump();
}

TEST_F(LevelAssemblyTest, ATemplateWithoutMarkerCountsAsZeroLength) {
  assets.AddBlock("Starting", 5);
  assets.AddEntry("EB1_L1_H1", assets.AddTemplate("Unmarked", std::nullopt));
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1"});
  StartGame();
  EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "Unmarked", "Ending"));
  // With half length 0 the block is still placed, at the edge of the start (5), and the finish
  // moves up to 5 + 0 + 6 = 11.
  EXPECT_THAT(PlacedCentres(), ElementsAre(FloatEq(0), FloatEq(5), FloatEq(11)));
  // The log names the template, so its author can find the one that lacks a marker.
  EXPECT_EQ(devLog.CountContaining("Unmarked"), 1) << devLog.Dump();
}

TEST_F(LevelAssemblyTest, AnIndexOutsideTheCatalogueFallsBackToTheFirstLevel) {
  assets.AddBlock("Starting", 5);
  assets.AddBlock("EB1_L1_H1", 4);
  assets.AddBlock("Ending", 6);
  assets.AddLevel({"EB1_L1_H1"});
  assets.AddLevel({});
  StartGame();
  // One past the end of the two levels, and one below the start.
  for (int index : {2, -1}) {
    // Clearing first makes the count below apply to this index alone.
    devLog.Clear();
    levels().LoadLevel(index);
    // The first level has one middle block and the second none, so this list can come from the
    // first entry only.
    EXPECT_THAT(PlacedKinds(), ElementsAre("Starting", "EB1_L1_H1", "Ending")) << index;
    EXPECT_EQ(devLog.CountContaining("Level Data doesn't contain Information for Level number : " +
                                     std::to_string(index)),
              1)
        << devLog.Dump();
    EXPECT_EQ(levels().currentLevelPrefab(), index) << "the index asked for is what is reported";
  }
}

}  // namespace
}  // namespace kb::test
