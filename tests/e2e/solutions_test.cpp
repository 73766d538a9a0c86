// The committed winning tap lists of the catalogue's levels (made by `kickback check-levels
// --write-solutions`) still win their levels, frame for frame. A change to the course, the
// characters or the gun's tuning that breaks one shows up here; when the tuning changes on
// purpose, make the file again (README: autoplay and the level check).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/levelcheck/level_check.h"
#include "app/replay/replay_player.h"
#include "app/replay/state_hash.h"
#include "game/LevelManager.h"
#include "platform/engine.h"

namespace kb::app {
namespace {

const std::filesystem::path kSolutionsFile =
    std::filesystem::path(__FILE__).parent_path() / "data" / "solutions.json";

const SolutionsLoad& Solutions() {
  static const SolutionsLoad loaded = LoadSolutions(kSolutionsFile);
  return loaded;
}

const Solution* SolutionOf(int levelNumber) {
  for (const Solution& s : Solutions().solutions)
    if (s.levelNumber == levelNumber) return &s;
  return nullptr;
}

class CommittedSolution : public ::testing::TestWithParam<int> {};

TEST_P(CommittedSolution, StillWinsItsLevelWithItsMultiplier) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the release build replays the solutions; under the sanitizer they take minutes";
#endif
  ASSERT_TRUE(Solutions().error.empty()) << Solutions().error;
  const Solution* solution = SolutionOf(GetParam());
  ASSERT_NE(solution, nullptr) << "no solution for level " << GetParam() << " in " << kSolutionsFile;
  size_t nextHash = 0;
  int struck = 0;
  const Playback played = PlayBack(solution->replay, KB_ASSETS_DIR, [&](uint64_t frame, Engine& engine) {
    const std::vector<StateHash>& hashes = solution->replay.hashes;
    if (nextHash < hashes.size() && hashes[nextHash].frame == frame) {
      EXPECT_EQ(HashGameState(engine), hashes[nextHash].hash)
          << "the run parts from the recording at frame " << frame;
      ++nextHash;
    }
    if (LevelManager* levels = LevelManager::instance.Get();
        levels && levels->currentLevelState == LevelState::Ended)
      struck = levels->completedMultiplier();
    return struck == 0;
  });
  ASSERT_TRUE(played.error.empty()) << played.error;
  EXPECT_EQ(struck, solution->multiplier) << "level " << GetParam() << " was not won as recorded";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CommittedSolution, ::testing::Range(1, 25),
                         [](const ::testing::TestParamInfo<int>& level) {
                           return "Level" + std::to_string(level.param);
                         });

}  // namespace
}  // namespace kb::app
