#pragma once
// `kickback check-levels`: proves that every level of the catalogue can be won. Each level is
// played by the bot in a temporary data folder of its own, the game seeded with the level's
// number, with a new playing style per attempt (the timings of its taps change with it) until
// the budget is used; the fewest taps of a win, and the multiplier it struck, are reported.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot/autoplay_bot.h"
#include "app/replay/replay_file.h"

namespace kb::app {

struct LevelCheckRun {
  uint32_t seed = 1;  // of the search (the styles tried), not of the game
  int budget = 40;    // attempts per level
  std::filesystem::path assetsRoot;
  std::filesystem::path solutionsFile;  // empty: not written
  double maxPlaySeconds = 120;          // game seconds an attempt may take
  std::vector<int> only;                // level numbers to check; empty: the whole catalogue
};

struct AttemptOutcome {
  bool won = false;
  int taps = 0;
  int multiplier = 0;
  std::string why;  // of a loss: "failed", "stuck", "never started"
  Replay replay;    // of the attempt, up to the frame it ended in
};

// Plays one attempt of a level (level number from 1) in a folder of its own.
AttemptOutcome PlayLevelAttempt(int levelNumber, const BotStyle& style, const LevelCheckRun& run);
// The style of attempt `attempt` (0: the bot's own) of a level.
BotStyle StyleFor(uint32_t seed, int levelNumber, int attempt);
// The number of levels in the catalogue of these assets (0 when it cannot be read).
int CatalogueSize(const std::filesystem::path& assetsRoot);

// Exit codes: 0 every level won within the budget; 1 some were not (each is named); 2 the
// game's data did not load or the solutions could not be written.
int RunLevelCheck(const LevelCheckRun& run, std::FILE* out = stdout, std::FILE* err = stderr);

// The winning tap lists of the levels, as written by --write-solutions.
struct Solution {
  int levelNumber = 0;
  int taps = 0;
  int multiplier = 0;
  Replay replay;
};
std::string SaveSolutions(const std::vector<Solution>& solutions, const std::filesystem::path& file);
struct SolutionsLoad {
  std::vector<Solution> solutions;
  std::string error;
};
SolutionsLoad LoadSolutions(const std::filesystem::path& file);

}  // namespace kb::app
