/*
 * Plays levels with the bot in a headless session, one frame at a time, and reports how they went.
 * Each pass lets the bot queue its taps, steps the session, then hands the frame to the Autoplay
 * state, which asks the level watch what changed and updates the outcome of the level in play. A
 * won level enters the result only when the next load arrives; giving up enters an unfinished one.
 * Once the session is gone, the log sink is put back, a replay is finished if one was asked for,
 * and the table is printed.
 */
#include "app/autoplay/autoplay.h"

#include <chrono>
#include <memory>

#include "app/autoplay/level_watch.h"
#include "app/autoplay/stillness_watch.h"
#include "app/bot/autoplay_bot.h"
#include "app/console/progress_line.h"
#include "app/console/result_table.h"
#include "app/console/wall_time.h"
#include "app/headless_runner.h"
#include "app/headless_session.h"
#include "app/replay/recorder.h"
#include "app/scratch_folder.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"

namespace kb::app {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kMaxSecondsToStart = 60;    // game seconds from a level's load to its start
constexpr double kMaxSecondsToReload = 60;   // from a win to the next level's load
// At 60 frames to the game second, 30 frames is a status twice per game second.
constexpr uint64_t kStatusEveryFrames = 30;  // status text is built no more often than this

uint32_t ClockSeed() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  // Folds the high half of the tick count into the low half, so both halves shape the 32-bit seed.
  return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// One failure and then a win reads "won after 1 failure"; five failures without a win read "not
// won, 5 failures".
std::string ResultText(const LevelOutcome& o) {
  const std::string failures = std::to_string(o.failures) + (o.failures == 1 ? " failure" : " failures");
  if (!o.won) return "not won, " + failures;
  return o.failures == 0 ? "won" : "won after " + failures;
}

// The state of the play as the run goes: one level at a time.
class Autoplay {
 public:
  Autoplay(const AutoplayRun& run, AutoplayResult& result, ProgressLine& progress)
      : _run(run), _result(result), _progress(progress) {}

  // False when the run is over (done or given up).
  bool AfterFrame(const AutoplayBot& bot);

 private:
  // Records why the run ends and returns false, so callers can pass the result straight on. An
  // unwon level still gets its row; level number 0, the value before any load, adds none.
  bool Stop(int exitCode, std::string why) {
    _result.exitCode = exitCode;
    _result.failure = std::move(why);
    if (_level.levelNumber > 0 && !_level.won) _result.levels.push_back(_level);
    return false;
  }
  std::string LevelName() const {
    return "level " + std::to_string(_level.levelNumber) + " (catalogue index " +
           std::to_string(_level.catalogueIndex) + ")";
  }
  bool Loaded();
  void EndAttempt(const AutoplayBot& bot);
  bool CheckNotStuck();
  void ShowStatus(const AutoplayBot& bot);
  void WatchStillness(const AutoplayBot& bot);

  const AutoplayRun& _run;
  AutoplayResult& _result;
  ProgressLine& _progress;
  LevelWatch _watch;
  LevelOutcome _level;
  StillnessWatch _still;  // of the level being played, over its attempts
  bool _wonAwaitingReload = false;
  int _cashBefore = 0;
  int _tapsAtStart = 0;
  uint64_t _frames = 0;
};

// Closes a won level, then opens the outcome of the level that just loaded. Returns false once
// enough levels are won, which leaves the exit code at 0.
bool Autoplay::Loaded() {
  if (_wonAwaitingReload) {
    _wonAwaitingReload = false;
    // Cash is compared only at the load after the win: 100 saved before and 150 now gives 50
    // earned.
    _level.cashEarned = LevelWatch::SavedCash() - _cashBefore;
    _result.levels.push_back(_level);
    _progress.Line("level " + std::to_string(_level.levelNumber) + ": " + ResultText(_level) + " with " +
                   std::to_string(_level.taps) + " taps, " + std::to_string(_level.cashEarned) + " cash");
    if (static_cast<int>(_result.levels.size()) >= _run.levels) return false;
    _level = {};
  }
  // A failed level comes back with the same number, so its outcome is kept and taps, time and
  // failures add up over the attempts. After a win the number was cleared to 0, so the next level
  // starts afresh.
  if (_watch.levelNumber() != _level.levelNumber) {
    _level = {};
    _level.levelNumber = _watch.levelNumber();
    _level.catalogueIndex = _watch.catalogueIndex();
    _cashBefore = LevelWatch::SavedCash();
    _still = {};
  }
  return true;
}

void Autoplay::EndAttempt(const AutoplayBot& bot) {
  // The bot's count runs over the whole run: 40 taps at the start of play and 52 at its end add
  // 12.
  _level.taps += bot.shotTaps() - _tapsAtStart;
  _level.gameSeconds += LevelWatch::SceneSeconds() - _watch.playStartedAt();
  // Without this, a stay could run on from one attempt into the next.
  _still.Break();
}

void Autoplay::WatchStillness(const AutoplayBot& bot) {
  Vector3 gun;
  if (_watch.state() != LevelState::InPlay || !LevelWatch::GunPosition(gun)) return;
  _still.Observe(gun, LevelWatch::SceneSeconds(), bot.shotTaps());
  _level.longestStill = _still.longest();
  if (_still.longest() > _result.longestStill) {
    _result.longestStill = _still.longest();
    _result.longestStillLevel = _level.levelNumber;
  }
}

// Gives up when the level stays too long in one phase, measured in game seconds since the scene
// loaded. Before a first level is found the state is ToBeStarted, so the start limit also covers a
// scene without a level manager.
bool Autoplay::CheckNotStuck() {
  const double sinceLoad = LevelWatch::SceneSeconds();
  switch (_watch.state()) {
    case LevelState::ToBeStarted:
      if (sinceLoad > kMaxSecondsToStart)
        return Stop(1, LevelName() + " never started: no start button was there to tap within " +
                           Seconds(kMaxSecondsToStart) + " s");
      break;
    case LevelState::InPlay:
      if (sinceLoad - _watch.playStartedAt() > _run.maxPlaySeconds)
        return Stop(1, LevelName() + " was still in play after " + Seconds(_run.maxPlaySeconds) +
                           " s of game time: the bot is stuck");
      break;
    case LevelState::Ended:
    case LevelState::Failed:
      // The limit counts from the start of play, not from the end of the level: with play started
      // at 4 s and the default 180 s, it gives up past 244 s, however early the level ended.
      if (sinceLoad - _watch.playStartedAt() > _run.maxPlaySeconds + kMaxSecondsToReload)
        return Stop(1, LevelName() + " ended but the game never went on to a next level");
      break;
  }
  return true;
}

void Autoplay::ShowStatus(const AutoplayBot& bot) {
  if (++_frames % kStatusEveryFrames != 0 || !_watch.hasLevel()) return;
  // Outside play the starting count belongs to an earlier attempt, so 0 is shown.
  const int taps = _watch.state() == LevelState::InPlay ? bot.shotTaps() - _tapsAtStart : 0;
  _progress.Status("level " + std::to_string(_level.levelNumber) + " of " + std::to_string(_run.levels) +
                   " to win, attempt " + std::to_string(_level.failures + 1) + ": " + std::to_string(taps) +
                   " taps, " + Seconds(LevelWatch::SceneSeconds()) + " s");
}

// Handles the frame's change first, so that the stillness, status and stuck checks below work on
// the level as it now stands.
bool Autoplay::AfterFrame(const AutoplayBot& bot) {
  switch (_watch.AfterFrame()) {
    case LevelWatch::Change::None:
      break;
    case LevelWatch::Change::Loaded:
      if (!Loaded()) return false;
      break;
    case LevelWatch::Change::Started:
      _tapsAtStart = bot.shotTaps();
      // The course is assembled only after the load, so the index noted then may be out of date.
      _level.catalogueIndex = _watch.catalogueIndex();
      break;
    case LevelWatch::Change::Won:
      EndAttempt(bot);
      _level.won = true;
      // Kills and multiplier are read from the scene, so they must be taken now, before the reload
      // replaces it.
      _level.kills = LevelWatch::Kills();
      _level.multiplier = LevelWatch::StruckMultiplier();
      _wonAwaitingReload = true;
      break;
    case LevelWatch::Change::Failed:
      EndAttempt(bot);
      ++_level.failures;
      // The failure is counted before the test, so with the default of 5 the fifth failure ends
      // the run.
      if (_level.failures >= _run.maxAttempts)
        return Stop(1, LevelName() + " was not won in " + std::to_string(_run.maxAttempts) + " attempts");
      break;
  }
  WatchStillness(bot);
  ShowStatus(bot);
  return CheckNotStuck();
}

std::string TableOf(const std::vector<LevelOutcome>& levels) {
  using Align = ResultTable::Align;
  ResultTable table({{"level", Align::Right},
                     {"index", Align::Right},
                     {"result", Align::Left},
                     {"taps", Align::Right},
                     {"game s", Align::Right},
                     {"kills", Align::Right},
                     {"multiplier", Align::Right},
                     {"cash", Align::Right},
                     {"still s", Align::Right}});
  for (const LevelOutcome& o : levels)
    table.AddRow({std::to_string(o.levelNumber), std::to_string(o.catalogueIndex), ResultText(o),
                  std::to_string(o.taps), Seconds(o.gameSeconds), std::to_string(o.kills),
                  o.multiplier > 0 ? "x" + std::to_string(o.multiplier) : "-", std::to_string(o.cashEarned),
                  Seconds(o.longestStill)});
  return table.Render();
}

}  // namespace

AutoplayResult RunAutoplay(const AutoplayRun& run, std::FILE* out) {
  AutoplayResult result;
  // The seed is kept in the result even when the clock chose it, so the closing line can print it
  // for a repeat.
  result.seed = run.seed.value_or(ClockSeed());
  std::unique_ptr<ScratchFolder> scratch;
  std::filesystem::path dataDir = run.dataDir;
  if (dataDir.empty()) {
    // Held outside the session's block, so the folder object outlives the session that plays in
    // it. An empty path means it could not be made, and the run ends before anything is printed.
    scratch = std::make_unique<ScratchFolder>("kickback-autoplay");
    dataDir = scratch->path();
    if (dataDir.empty()) {
      result.exitCode = 2;
      result.failure = scratch->error();
      return result;
    }
  }
  std::unique_ptr<RunRecorder> recorder;
  if (!run.recordFile.empty()) {
    recorder = std::make_unique<RunRecorder>("autoplay", run.recordFile);
    // Begun before the session exists, with the same folder, seed and frame length the session is
    // given.
    recorder->Begin(dataDir, result.seed, "", kFrameSeconds);
  }

  ProgressLine progress(out);
  // The game's own chatter would bury the progress line; its warnings and errors stay.
  const Log::Sink previousSink = Log::SetSink([&progress](LogLevel level, std::string_view text) {
    if (level != LogLevel::Info)
      progress.Line(std::string(level == LogLevel::Error ? "engine error: " : "engine warning: ") +
                    std::string(text));
  });
  const auto started = std::chrono::steady_clock::now();
  {
    // This block ends the session while the sink above is still in place, so warnings during its
    // shutdown reach the progress line too.
    HeadlessSession session({run.assetsRoot, dataDir, result.seed, ""});
    if (recorder) recorder->Watch(session.engine());
    AutoplayBot bot;
    Autoplay play(run, result, progress);
    while (session.ok()) {
      bot.BeforeFrame(session.frames() + 1);
      const bool goOn = session.Step(kFrameSeconds);
      // A step can reveal a failed load; leaving here keeps the recorder and the play state from
      // reading such a frame.
      if (!session.ok()) break;
      if (recorder) recorder->AfterFrame(session.engine());
      // Comes before the quit check: if the play ends on the very frame the game quits, the play's
      // own verdict stands.
      if (!play.AfterFrame(bot)) break;
      if (!goOn) {
        result.exitCode = 1;
        result.failure = "the game quit before the levels were won";
        break;
      }
    }
    if (!session.ok()) {
      result.exitCode = 2;
      result.failure = session.error() + "\nkickback: exiting, the game's data did not load";
    }
    // Read here because the session is destroyed at the end of this block.
    result.frames = session.frames();
    result.gameSeconds = session.engine().clock().time;
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The sink refers to the local progress line, so it must be replaced before this function
  // returns.
  Log::SetSink(previousSink);
  progress.Done();

  // A replay that cannot be written fails the command, whatever the play did (a load failure
  // still says so first).
  if (recorder)
    if (const std::string error = recorder->Finish(); !error.empty()) {
      if (result.exitCode != kExitLoadFailed) result.exitCode = kExitCannotWrite;
      result.failure =
          result.failure.empty() ? "--record: " + error : result.failure + "\n--record: " + error;
    }
  // A failed load has no levels to show. Every other outcome, giving up included, still prints the
  // table of what was played.
  if (result.exitCode == 2) return result;
  std::fputs(TableOf(result.levels).c_str(), out);
  std::fprintf(out, "Longest time the gun stayed within 0.5 m of one spot while taps were made: %s game s",
               Seconds(result.longestStill).c_str());
  if (result.longestStillLevel > 0) std::fprintf(out, " (level %d)", result.longestStillLevel);
  std::fputs("\n", out);
  // 600 game seconds in 12 wall seconds print as 50x; a wall time of zero prints 0x instead of
  // dividing by it.
  std::fprintf(out, "%s game seconds in %s of wall time: %.0fx real time (seed %u)\n",
               Seconds(result.gameSeconds).c_str(), WallTimeText(result.wallSeconds).c_str(),
               result.wallSeconds > 0 ? result.gameSeconds / result.wallSeconds : 0.0, result.seed);
  if (recorder && result.exitCode != kExitCannotWrite)
    std::fprintf(out, "Recorded the run in %s\n", run.recordFile.c_str());
  return result;
}

}  // namespace kb::app
