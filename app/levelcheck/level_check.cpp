/*
 * Plays levels headless with a bot to learn whether they can be won, and keeps the win with the
 * fewest taps for each. RunLevelCheck chooses the levels and spends a fixed budget of attempts on
 * each one. An attempt gets its bot style from StyleFor and runs in PlayLevelAttempt, on its own
 * scratch folder and engine session, while a recorder gathers a replay. The results become a
 * table, an exit code and, when asked for, a solutions file that LoadSolutions can read back.
 */
#include "app/levelcheck/level_check.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/autoplay/level_watch.h"
#include "app/console/progress_line.h"
#include "app/console/result_table.h"
#include "app/headless_runner.h"
#include "app/headless_session.h"
#include "app/replay/recorder.h"
#include "app/scratch_folder.h"
#include "game/LevelManager.h"
#include "platform/engine.h"
#include "platform/engine/std_draws.h"
#include "platform/engine/whole_file.h"
#include "platform/prefs.h"

namespace kb::app {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
// Counted from the scene load; an attempt whose level still waits to be started after this is
// given up.
constexpr double kMaxSecondsToStart = 30;
constexpr const char* kSolutionsFormat = "kickback-solutions";

// The engine's own lines would bury the table; an attempt's warnings are of no use to the check.
class QuietLog {
 public:
  // SetSink hands back the sink it replaces, which the destructor restores, so these objects must
  // end in the reverse order of their making.
  QuietLog() : _previous(Log::SetSink([](LogLevel, std::string_view) {})) {}
  ~QuietLog() { Log::SetSink(_previous); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  Log::Sink _previous;
};

}  // namespace

// Attempt 0 plays the default style; later ones draw theirs from seed, level and attempt alone, so
// the same three numbers give the same style again.
BotStyle StyleFor(uint32_t seed, int levelNumber, int attempt) {
  BotStyle style;
  if (attempt == 0) return style;
  std::seed_seq mix{seed, static_cast<uint32_t>(levelNumber), static_cast<uint32_t>(attempt)};
  std::mt19937 random(mix);
  // The draws share one generator, so adding, removing or moving one changes the values drawn
  // after it for a given seed.
  style.forwardKick = DrawBetween(random, 0.1f, 0.7f);
  style.cruiseHeight = DrawBetween(random, 1.5f, 5.5f);
  style.framesBetweenShots = DrawBetween(random, 4, 16);
  style.targetRange = DrawBetween(random, 15.0f, 45.0f);
  style.reactionFrames = DrawBetween(random, 10, 40);
  style.finishApproach = DrawBetween(random, 6.0f, 22.0f);
  return style;
}

AttemptOutcome PlayLevelAttempt(int levelNumber, const BotStyle& style, const LevelCheckRun& run) {
  AttemptOutcome outcome;
  ScratchFolder data("kickback-check");
  if (data.path().empty()) {
    outcome.why = data.error();
    return outcome;
  }
  // The game learns its level from this preference, so it is stored before the recorder and the
  // session get the folder.
  PrefsStore(data.path()).SetInt("UserLevel", levelNumber);
  RunRecorder recorder("check-levels", {});
  // Attempts at one level share the game seed, so what differs between them is the bot's style.
  const uint32_t gameSeed = static_cast<uint32_t>(levelNumber);
  recorder.Begin(data.path(), gameSeed, "", kFrameSeconds);
  HeadlessSession session({run.assetsRoot, data.path(), gameSeed, ""});
  if (!session.ok()) {
    outcome.why = session.error();
    return outcome;
  }
  recorder.Watch(session.engine());
  AutoplayBot bot(style);
  LevelWatch watch;
  int tapsAtStart = 0;
  bool loadedOnce = false;
  // The reason is kept up to date as the attempt goes on, so a plain break out of the loop leaves
  // the right one: "never started" until play begins, then "stuck".
  outcome.why = "never started";
  while (session.ok()) {
    bot.BeforeFrame(session.frames() + 1);
    if (!session.Step(kFrameSeconds)) break;
    recorder.AfterFrame(session.engine());
    const LevelWatch::Change change = watch.AfterFrame();
    if (change == LevelWatch::Change::Started) {
      // Taps made before play began are not counted: 2 here and 11 at the end give 9.
      tapsAtStart = bot.shotTaps();
      outcome.why = "stuck";
    } else if (change == LevelWatch::Change::Won) {
      outcome.won = true;
      outcome.why.clear();
      outcome.multiplier = LevelWatch::StruckMultiplier();
      break;
    } else if (change == LevelWatch::Change::Failed || (change == LevelWatch::Change::Loaded && loadedOnce)) {
      // The first Loaded is the scene's normal arrival; another one before a win means the level
      // was loaded again, which counts as a loss.
      outcome.why = "failed";
      break;
    }
    loadedOnce = loadedOnce || change == LevelWatch::Change::Loaded;
    const double sinceLoad = LevelWatch::SceneSeconds();
    if (watch.state() == LevelState::ToBeStarted && sinceLoad > kMaxSecondsToStart) break;
    // The limit runs from the start of play, not from the load: started at 3 s with 60 s allowed,
    // the attempt ends once the scene passes 63 s.
    if (watch.state() == LevelState::InPlay && sinceLoad - watch.playStartedAt() > run.maxPlaySeconds) break;
  }
  // A scene load that fails during a frame ends the loop with the running reason still set; the
  // loader's message replaces it.
  if (!session.ok()) outcome.why = session.error();
  outcome.taps = bot.shotTaps() - tapsAtStart;
  recorder.Finish();  // with no file: only gathers the outside answers
  outcome.replay = recorder.replay();
  return outcome;
}

// Starts a short session just to read the level list from the loaded game. A failure of any kind
// gives 0, the same as an empty catalogue.
int CatalogueSize(const std::filesystem::path& assetsRoot) {
  QuietLog quiet;
  // Declared before the session so that it outlives it: the engine shuts down first, then the
  // folder goes, and the log sink returns last.
  ScratchFolder data("kickback-check");
  if (data.path().empty()) return 0;
  HeadlessSession session({assetsRoot, data.path(), 1u, ""});
  if (!session.ok() || !LevelManager::instance || !LevelManager::instance->levelsData) return 0;
  return static_cast<int>(LevelManager::instance->levelsData->levels.size());
}

int RunLevelCheck(const LevelCheckRun& run, std::FILE* out, std::FILE* err) {
  // With levels named by the caller, a catalogue size of 0 is no error here: the note is skipped
  // and the attempts report their own reasons. With 10 entries, level 23 is noted as entry 22 % 10
  // + 1 = 3.
  std::vector<int> levels = run.only;
  if (levels.empty()) {
    const int count = CatalogueSize(run.assetsRoot);
    if (count == 0) {
      std::fprintf(err,
                   "kickback check-levels: the game's data did not load, or its level catalogue is empty\n");
      return 2;
    }
    for (int level = 1; level <= count; ++level) levels.push_back(level);
  } else if (const int count = CatalogueSize(run.assetsRoot); count > 0) {
    // As the game does it: past the catalogue, the levels start again from its first entry.
    for (int level : levels)
      if (level > count)
        std::fprintf(
            out,
            "level %d is catalogue entry %d of %d: levels past the catalogue start again from its first\n",
            level, (level - 1) % count + 1, count);
  }

  using Align = ResultTable::Align;
  ResultTable table({{"level", Align::Right},
                     {"result", Align::Left},
                     {"fewest taps", Align::Right},
                     {"multiplier", Align::Right},
                     {"attempts won", Align::Right}});
  ProgressLine progress(out);
  std::vector<Solution> solutions;
  std::vector<int> notWon;
  for (int level : levels) {
    std::optional<Solution> best;
    int wins = 0;
    std::string lastWhy;
    // The whole budget is played even after a win, since a later style may need fewer taps and the
    // table shows how many attempts won.
    for (int attempt = 0; attempt < run.budget; ++attempt) {
      progress.Status("level " + std::to_string(level) + ": attempt " + std::to_string(attempt + 1) + " of " +
                      std::to_string(run.budget));
      AttemptOutcome outcome;
      {
        // Silences the engine for the attempt only, including its shutdown; the sink is back
        // before the next status.
        QuietLog quiet;
        outcome = PlayLevelAttempt(level, StyleFor(run.seed, level, attempt), run);
      }
      if (!outcome.won) {
        lastWhy = outcome.why;
        continue;
      }
      ++wins;
      // A tie keeps the earlier attempt.
      if (!best || outcome.taps < best->taps)
        best = Solution{level, outcome.taps, outcome.multiplier, outcome.replay};
    }
    if (best) {
      table.AddRow({std::to_string(level), "won", std::to_string(best->taps),
                    "x" + std::to_string(best->multiplier),
                    std::to_string(wins) + " of " + std::to_string(run.budget)});
      // Moved only after the table row has read its numbers.
      solutions.push_back(std::move(*best));
    } else {
      table.AddRow({std::to_string(level), "NOT WON (" + lastWhy + ")", "-", "-",
                    "0 of " + std::to_string(run.budget)});
      notWon.push_back(level);
    }
  }
  progress.Done();
  std::fputs(table.Render().c_str(), out);

  if (!run.solutionsFile.empty()) {
    if (const std::string error = SaveSolutions(solutions, run.solutionsFile); !error.empty()) {
      std::fprintf(err, "kickback check-levels: --write-solutions: %s\n", error.c_str());
      // Returned ahead of the check for levels not won, so a failed write decides the exit code
      // even then.
      return kExitCannotWrite;
    }
    std::fprintf(out, "Wrote the winning taps of %zu levels to %s\n", solutions.size(),
                 run.solutionsFile.c_str());
  }
  if (notWon.empty()) return 0;
  std::string names;
  for (int level : notWon) names += (names.empty() ? "" : ", ") + std::to_string(level);
  std::fprintf(err, "kickback check-levels: not won within %d attempts: level%s %s\n", run.budget,
               notWon.size() == 1 ? "" : "s", names.c_str());
  return 1;
}

std::string SaveSolutions(const std::vector<Solution>& solutions, const std::filesystem::path& file) {
  // Each replay's JSON text is parsed again so that it nests as an object in the file instead of
  // as a quoted string.
  nlohmann::json levels = nlohmann::json::array();
  for (const Solution& s : solutions)
    levels.push_back({{"level", s.levelNumber},
                      {"taps", s.taps},
                      {"multiplier", s.multiplier},
                      {"replay", nlohmann::json::parse(ReplayToJson(s.replay))}});
  const std::string text =
      nlohmann::json{{"format", kSolutionsFormat}, {"version", 1}, {"levels", levels}}.dump(1) + "\n";
  if (const std::string why = WriteWholeFile(file, text); !why.empty())
    return "cannot write the solutions " + file.string() + ": " + why;
  return {};
}

SolutionsLoad LoadSolutions(const std::filesystem::path& file) {
  SolutionsLoad load;
  std::ifstream in(file, std::ios::binary);
  // Parsing without exceptions yields a discarded value on bad input; a file that cannot be opened
  // reads as empty and ends in the same error.
  const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
  if (all.is_discarded() || !all.is_object() || all.value("format", "") != kSolutionsFormat ||
      !all.contains("levels") || !all["levels"].is_array()) {
    load.error = file.string() + ": not a solutions file";
    return load;
  }
  // Stops at the first bad entry, with the earlier ones already in load.solutions, so callers must
  // look at the error first.
  for (size_t i = 0; i < all["levels"].size(); ++i) {
    const nlohmann::json& entry = all["levels"][i];
    const std::string at = file.string() + " /levels/" + std::to_string(i);
    if (!entry.is_object() || !entry.contains("replay")) {
      load.error = at + ": expected a level with its replay";
      return load;
    }
    // ParseReplay takes text, so the nested object is written out again; the second argument names
    // the place in its errors, such as "/levels/2/replay".
    ReplayLoad replay = ParseReplay(entry["replay"].dump(), at + "/replay");
    if (!replay.replay) {
      load.error = replay.error;
      return load;
    }
    // A missing number becomes 0; only the replay is required.
    load.solutions.push_back({entry.value("level", 0), entry.value("taps", 0), entry.value("multiplier", 0),
                              std::move(*replay.replay)});
  }
  return load;
}

}  // namespace kb::app
