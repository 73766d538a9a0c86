// Assembly of a course: the level's blocks laid end to end along the level root's forward axis,
// between a starting and an ending block.
#include <string>
#include <vector>

#include "common/Debugger.h"
#include "common/Extensions.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* LevelTag = "Level";

// Starting, the level's own blocks, Ending. A misplaced Starting or Ending inside the list would
// give the course a second start or finish, so it becomes an ordinary block.
std::vector<BlockType> CourseOf(const Level& level) {
  std::vector<BlockType> course;
  course.reserve(level.blockTypes.size() + 2);
  course.push_back(BlockType::Starting);
  for (BlockType kind : level.blockTypes) {
    if (kind == BlockType::Starting || kind == BlockType::Ending) {
      AddOns::Debugger::LogStatus("Starting or Ending Block Was found in between a level!");
      kind = BlockType::EB1_L2_H1;
    }
    course.push_back(kind);
  }
  course.push_back(BlockType::Ending);
  return course;
}

// Placed copies keep no length marker; the template keeps its own, so measuring again gives
// the same lengths.
void RemoveLengthMarker(kb::GameObject& copy) {
  kb::Transform* marker = nullptr;
  for (kb::Transform* child : copy.transform().children())
    if (child->CompareTag(BlockScalerTag)) marker = child;
  if (marker) kb::Object::DestroyImmediate(marker->gameObject());
}

}  // namespace

kb::Transform& LevelManager::CreateLevelRoot() {
  kb::GameObject& root = kb::GameObject::Create(LevelTag);
  root.SetTag(LevelTag);
  root.transform().SetParent(&transform(), true);
  root.transform().SetLocalPosition(kb::Vector3::zero());
  return root.transform();
}

void LevelManager::LoadLevel(int levelNumber) {
  _currentLevelPrefab = levelNumber;
  if (kb::GameObject* previous = kb::GameObject::FindWithTag(LevelTag))
    kb::Object::DestroyImmediate(previous);
  if (!levelsData || levelsData->levels.empty() || !levelBlocksData) {
    kb::Log::Error(
        "LevelManager: a level catalogue with at least one level and a block catalogue are needed; "
        "no course is assembled");
    return;
  }
  const Level level = levelsData->FetchLevel(levelNumber);
  kb::Transform& root = CreateLevelRoot();
  const std::vector<BlockType> course = CourseOf(level);

  kb::Vector3 startingPos, endingPos;
  float z = 0.0f, previousHalf = 0.0f;
  for (size_t i = 0; i < course.size(); ++i) {
    const BlockType kind = course[i];
    const LevelBlock block = levelBlocksData->FetchLevelBlock(kind);
    const float half = block.halfBlockLength;
    if (i > 0) z += previousHalf + half;
    previousHalf = half;
    // A kind without a template is left out; the course closes up over it.
    kb::GameObject* prefab = block.blockPrefab.Get();
    if (!prefab) continue;
    kb::GameObject& copy = kb::Instantiate(*prefab, &root, false);
    RemoveLengthMarker(copy);
    copy.transform().SetLocalPosition({0.0f, 0.0f, z});
    if (AddOns::Extensions::IsDevelopmentMode()) copy.SetName(std::to_string(i) + "-" + copy.name());
    if (kind == BlockType::Ending)
      endingPos = copy.transform().position();
    else if (kind == BlockType::Starting)
      startingPos = copy.transform().position();
  }
  if (AddOns::Extensions::IsDevelopmentMode())
    root.gameObject().SetName("Level_" + std::to_string(levelNumber) +
                              "_(PlayerLev:" + std::to_string(AddOns::Prefs::UserLev()) + ")");

  LevelLoaded();
  if (GameManager::Instance) GameManager::Instance->LevelLoaded(startingPos, endingPos);
  if (UIManager::Instance) UIManager::Instance->LevelLoaded();
}
