#pragma once
// `kickback autoplay`: the bot plays the shipped game headless until a number of levels are
// won, across scene reloads; a failed level is played again, up to a number of attempts.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kb::app {

struct AutoplayRun {
  int levels = 1;
  std::optional<uint32_t> seed;   // none: from the clock (printed, so the run can be repeated)
  std::filesystem::path dataDir;  // empty: a temporary folder, so the player's progress stays as it is
  std::filesystem::path assetsRoot;
  std::filesystem::path recordFile;  // empty: no replay
  int maxAttempts = 5;               // per level
  double maxPlaySeconds = 180;       // of game time per attempt, before it counts as stuck
};

// One level as autoplay played it, for the table.
struct LevelOutcome {
  int levelNumber = 0;
  int catalogueIndex = 0;
  int failures = 0;  // failed attempts before the win (or before giving up)
  bool won = false;
  int taps = 0;            // shots asked for, over every attempt
  double gameSeconds = 0;  // of play, over every attempt
  int kills = 0;           // in the winning attempt
  int multiplier = 0;      // 0: not known
  int cashEarned = 0;
  double longestStill = 0;  // game s the gun stayed within 0.5 m of one spot while taps were made
};

struct AutoplayResult {
  int exitCode = 0;
  std::string failure;  // why it stopped short, naming the level
  std::vector<LevelOutcome> levels;
  double gameSeconds = 0, wallSeconds = 0;
  uint64_t frames = 0;
  uint32_t seed = 0;
  double longestStill = 0;  // the most of any level
  int longestStillLevel = 0;
};

// Plays; progress and the table go to `out`. Exit codes: 0 every level won; 1 a level was not
// won within its attempts (or stuck, or never started); 2 the game's data did not load.
AutoplayResult RunAutoplay(const AutoplayRun& run, std::FILE* out = stdout);

}  // namespace kb::app
