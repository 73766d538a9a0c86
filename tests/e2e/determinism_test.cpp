// The same seed and the same taps give the same game, frame for frame; another seed another.
// Each run is a process of its own, as a player's runs are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kickback_process.h"
#include "app/replay/replay_file.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

std::vector<StateHash> AutoplayHashes(uint32_t seed, const std::filesystem::path& file) {
  const test::Outcome run = test::RunKickback(
      {"autoplay", "--levels", "1", "--seed", std::to_string(seed), "--record", file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const ReplayLoad loaded = LoadReplay(file);
  EXPECT_TRUE(loaded.replay) << loaded.error;
  return loaded.replay ? loaded.replay->hashes : std::vector<StateHash>{};
}

TEST(Determinism, SameSeedAndTapsGiveTheSameHashesAndAnotherSeedDiffers) {
  test::TempDir files;
  const std::vector<StateHash> first = AutoplayHashes(5, files / "a.json");
  const std::vector<StateHash> again = AutoplayHashes(5, files / "b.json");
  const std::vector<StateHash> other = AutoplayHashes(6, files / "c.json");
  ASSERT_GE(first.size(), 3u) << "a won level runs several seconds";
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);

  // The recorded taps alone, played back without the bot, walk the same path.
  const test::Outcome replay = test::RunKickback({"replay", (files / "a.json").string()});
  EXPECT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_NE(replay.output.find("every hash matches the recording"), std::string::npos) << replay.output;
}

}  // namespace
}  // namespace kb::app
