// The shipped game scene and its catalogues.
#include <gmock/gmock.h>

#include <set>

#include "common/Extensions.h"
#include "game/GameManager.h"
#include "game/LevelBlocks_SO.h"
#include "game/LevelManager.h"
#include "game/LevelsData_SO.h"
#include "gun/CameraController.h"
#include "platform/physics.h"
#include "support/dev_log_capture.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

// Loads the project's first scene in a headless game and checks the real content: the block
// templates, the level lists, and the courses built from them. SetUp steps one frame, after which
// the level manager exists and the first level stands; the tests reach both catalogues through
// that manager. The later tests load each level in turn and examine the built course, the last one
// by casting rays down onto its platforms.
class ShippedContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadScene(0));
    game.StepFrames(1);
    // A fatal failure here keeps the test body from running, which matters because both accessors
    // below dereference the manager without a check.
    ASSERT_TRUE(LevelManager::instance);
  }
  LevelsData_SO& levelCatalogue() { return *LevelManager::instance->levelsData; }
  LevelBlocks_SO& blockCatalogue() { return *LevelManager::instance->levelBlocksData; }

  // Declared before the game, so it is built first and destroyed last and also captures what is
  // logged while the game starts.
  DevLogCapture devLog;
  HeadlessGame game;
};

TEST_F(ShippedContentTest, TheGameSceneAssemblesLevelOneOnItsFirstFrame) {
  EXPECT_EQ(game.engine().settings().scenes.at(0), "scenes/game.json");
  ASSERT_TRUE(GameManager::Instance);
  ASSERT_TRUE(CameraController::inst);
  EXPECT_EQ(GameManager::MainCamera(), CameraController::inst->GetComponent<Camera>());
  EXPECT_EQ(LevelManager::instance->currentLevelPrefab(), 0);
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::ToBeStarted);

  const std::vector<GameObject*> roots = GameObject::FindGameObjectsWithTag("Level");
  ASSERT_EQ(roots.size(), 1u);
  const Level first = levelCatalogue().levels.at(0);
  // The two extra children are the starting and ending blocks, which the level's own list does not
  // contain.
  ASSERT_EQ(roots[0]->transform().childCount(), static_cast<int>(first.blockTypes.size()) + 2);
  EXPECT_TRUE(devLog.lines().empty()) << devLog.Dump();
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0) << game.log().Dump();
  EXPECT_EQ(game.log().Count(LogLevel::Warning), 0) << game.log().Dump();
}

TEST_F(ShippedContentTest, EveryKindHasOneMarkedTemplateWithAPlatform) {
  std::set<BlockType> kinds;
  for (const LevelBlock& entry : blockCatalogue().levelBlocks) {
    const std::string name = BlockTypeName(entry.blockType);
    EXPECT_TRUE(kinds.insert(entry.blockType).second) << name << " is listed twice";
    // Fatal, because the template is dereferenced a few lines below.
    ASSERT_TRUE(entry.blockPrefab) << name;
    EXPECT_GT(entry.halfBlockLength, 0.0f) << name;
    int markers = 0, platforms = 0;
    for (Transform* child : entry.blockPrefab->transform().children()) {
      // Each comparison adds 0 or 1, so the sums count the direct children that match; deeper
      // descendants are not looked at.
      markers += child->CompareTag("BlockScaler");
      platforms += child->gameObject().layer() == 7;
    }
    EXPECT_EQ(markers, 1) << name;
    EXPECT_EQ(platforms, 1) << name;
  }
  // With duplicates ruled out above, an equal count means that each kind has its one entry.
  EXPECT_EQ(kinds.size(), static_cast<size_t>(BlockTypeCount));
}

TEST_F(ShippedContentTest, TheLevelsUseEveryKindBetweenThemAndNeverAMisplacedEnd) {
  const std::vector<Level>& levels = levelCatalogue().levels;
  EXPECT_GE(levels.size(), 20u);
  std::set<BlockType> used;
  for (const Level& level : levels) {
    EXPECT_FALSE(level.blockTypes.empty()) << "level " << level.levelNumber;
    for (BlockType kind : level.blockTypes) {
      EXPECT_NE(kind, BlockType::Starting) << "level " << level.levelNumber;
      EXPECT_NE(kind, BlockType::Ending) << "level " << level.levelNumber;
      used.insert(kind);
    }
  }
  // The starting and ending kinds are barred from the lists above, hence the 2 less; equality then
  // means no other kind is left unused.
  EXPECT_EQ(used.size(), static_cast<size_t>(BlockTypeCount - 2));
}

TEST_F(ShippedContentTest, EveryLevelOfTheCatalogueAssembles) {
  const int n = static_cast<int>(levelCatalogue().levels.size());
  for (int index = 0; index < n; ++index) {
    // No frame is stepped between loads, so finding a single root shows that the previous course
    // is out of the way as soon as this call returns.
    LevelManager::instance->LoadLevel(index);
    const std::vector<GameObject*> roots = GameObject::FindGameObjectsWithTag("Level");
    ASSERT_EQ(roots.size(), 1u) << index;
    EXPECT_EQ(roots[0]->transform().childCount(),
              static_cast<int>(levelCatalogue().levels[static_cast<size_t>(index)].blockTypes.size()) + 2)
        << index;
  }
  EXPECT_TRUE(devLog.lines().empty()) << devLog.Dump();
}

TEST_F(ShippedContentTest, EveryPlacedPlatformIsASurfaceAtItsHeightAlongTheWholeBlock) {
  // Takes the name by value because it cuts the prefix off: in "3-EB1_L2_H1" the dash is at 1, so
  // two characters go. Without a dash, npos + 1 wraps to 0 and nothing is cut. A name that begins
  // with no known kind gives 0, which the caller's assertion turns into a failure.
  auto halfLengthOf = [&](std::string name) {
    // A development build prefixes the course position: "3-EB1_L2_H1".
    if (AddOns::Extensions::IsDevelopmentMode()) name.erase(0, name.find('-') + 1);
    for (const LevelBlock& entry : blockCatalogue().levelBlocks)
      if (name.rfind(BlockTypeName(entry.blockType), 0) == 0) return entry.halfBlockLength;
    return 0.0f;
  };
  const int n = static_cast<int>(levelCatalogue().levels.size());
  for (int index = 0; index < n; ++index) {
    LevelManager::instance->LoadLevel(index);
    game.StepFrames(1);  // the copies' colliders join the world
    for (Transform* block : GameObject::FindWithTag("Level")->transform().children()) {
      const std::string& name = block->gameObject().name();
      const Transform* platform = block->Find("Platform");
      ASSERT_NE(platform, nullptr) << name;
      const float half = halfLengthOf(name);
      ASSERT_GT(half, 0.0f) << name;
      // Stops just short of the ends, so that a ray does not land on the seam with the next block:
      // for a half length of 5 the rays fall at -4.75, 0 and 4.75.
      for (float along : {-0.95f, 0.0f, 0.95f}) {
        const Vector3 above = block->position() + Vector3{0, 20, along * half};
        RaycastHit hit;
        // The mask admits layer 7 alone, the layer of the platforms, so anything else standing on
        // the block cannot stop the ray.
        ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, Physics::Infinity, LayerMask::Of(7)))
            << name << " at " << along;
        EXPECT_NEAR(hit.point.y, platform->position().y, 0.01f) << name;
      }
    }
  }
}

}  // namespace
}  // namespace kb::test
