/*
 * Runs a recorded replay through a headless session and judges whether the game took the same
 * course. PlayReplay loads the file and hands PlayBack a callback; PlayBack sets up the launch
 * state, feeds each frame's input and outside answers before stepping the session, and calls back
 * after the step. The callback writes the trace text and hashes the state, and Compare keeps the
 * first difference. Messages and the exit code are worked out after playback has ended, with load
 * errors ahead of any verdict.
 */
#include "app/replay/replay_player.h"

#include <string>

#include "app/console/progress_line.h"
#include "app/headless_session.h"
#include "app/replay/input_feed.h"
#include "app/replay/replay_file.h"
#include "app/replay/state_hash.h"
#include "app/scratch_folder.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/loader/json_document.h"
#include "platform/engine/whole_file.h"
#include "platform/prefs.h"
#include "platform/tasks/outside_answers.h"

namespace kb::app {
namespace {

constexpr int kExitDiverged = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitUnwritten = 3;

// The preference store as the recorded run found it.
void RestoreLaunchPrefs(const Replay& replay, const std::filesystem::path& dataDir) {
  if (replay.launchPrefs.empty()) return;  // a fresh installation: no file at all
  PrefsStore store(dataDir);
  for (const auto& [key, value] : replay.launchPrefs) store.SetInt(key, value);
}

// Progress through the recorded hashes across calls of Compare. Only the first difference is kept,
// since later frames build on a state that has already parted.
struct Comparison {
  size_t next = 0;  // the next recorded hash to compare with
  bool diverged = false;
  uint64_t firstDifferentFrame = 0;
  uint64_t recorded = 0, replayed = 0;
};

// Expects frames in rising order, as the cursor never goes back. With hashes recorded at 60 and
// 180, a call for frame 120 finds 180 next and returns without comparing or moving on.
void Compare(const Replay& replay, uint64_t frame, uint64_t hash, Comparison& c) {
  while (c.next < replay.hashes.size() && replay.hashes[c.next].frame < frame) ++c.next;
  if (c.next >= replay.hashes.size() || replay.hashes[c.next].frame != frame) return;
  if (!c.diverged && replay.hashes[c.next].hash != hash) {
    c.diverged = true;
    c.firstDifferentFrame = frame;
    c.recorded = replay.hashes[c.next].hash;
    c.replayed = hash;
  }
  ++c.next;
}

}  // namespace

Playback PlayBack(const Replay& replay, const std::filesystem::path& assetsRoot,
                  const std::function<bool(uint64_t frame, Engine& engine)>& afterFrame) {
  Playback playback;
  ScratchFolder data("kickback-replay");
  if (data.path().empty()) {
    playback.error = data.error();
    return playback;
  }
  // Has to happen before the session is built, because the session is given this same folder as
  // its data folder.
  RestoreLaunchPrefs(replay, data.path());
  OutsideAnswers::StartReplaying(replay.answers);
  {
    // The inner block ends the session before OutsideAnswers::Stop is called and before the
    // scratch folder, declared further out, is destroyed.
    HeadlessSession session(
        {assetsRoot, data.path(), replay.seed, replay.scene, replay.screenWidth, replay.screenHeight});
    size_t nextInput = 0;
    while (session.ok() && playback.played < replay.frames) {
      // `played` is the last finished frame and frames count from 1, so the first pass runs frame
      // 1.
      const uint64_t frame = playback.played + 1;
      // Feeds everything recorded for this frame before it runs. An event with an earlier frame
      // would hold the cursor for good; the reader rules that out by demanding frame order and
      // numbers from 1.
      for (; nextInput < replay.input.size() && replay.input[nextInput].frame == frame; ++nextInput)
        FeedInput(replay.input[nextInput]);
      OutsideAnswers::BeforeFrame(frame);
      const bool goOn = session.Step(replay.frameSeconds);
      // A frame in which the session failed is not counted and not passed to the callback. One
      // after which the game wants to quit still is, because `goOn` is tested last.
      if (!session.ok()) break;
      playback.played = frame;
      if (!afterFrame(frame, session.engine()) || !goOn) break;
    }
    // The message has to be copied out here, while the session still exists.
    if (!session.ok()) playback.error = session.error();
  }
  OutsideAnswers::Stop();
  return playback;
}

int PlayReplay(const ReplayRun& run, std::FILE* out, std::FILE* err) {
  const ReplayLoad loaded = LoadReplay(run.file);
  if (!loaded.replay) {
    std::fprintf(err, "kickback: %s\n", loaded.error.c_str());
    return kExitBadInput;
  }
  const Replay& replay = *loaded.replay;
  Comparison comparison;
  const std::string total = std::to_string(replay.frames);
  ProgressLine progress(out);
  std::string trace;
  const Playback playback = PlayBack(replay, run.assetsRoot, [&](uint64_t frame, Engine& engine) {
    // The trace covers each of the first frames, not just the hashed ones, and is gathered in
    // memory until the run is over.
    if (!run.trace.empty() && frame <= run.traceFrames) TraceGameState(engine, frame, trace);
    if (frame % kHashEveryFrames == 0) {
      const uint64_t hash = HashGameState(engine);
      if (run.verbose) progress.Line("frame " + std::to_string(frame) + " " + HashText(hash));
      Compare(replay, frame, hash, comparison);
      progress.Status("replaying: frame " + std::to_string(frame) + " of " + total);
    }
    return true;
  });
  progress.Done();
  // Returns before the trace is written, so a run that did not load leaves no trace file.
  if (!playback.error.empty()) {
    std::fprintf(err, "kickback: %s\nkickback: exiting, the game's data did not load\n",
                 playback.error.c_str());
    return kExitBadInput;
  }
  const uint64_t played = playback.played;
  if (!run.trace.empty()) {
    if (const std::string why = WriteWholeFile(run.trace, trace); !why.empty()) {
      std::fprintf(err, "kickback: --trace: cannot write %s: %s\n", run.trace.string().c_str(), why.c_str());
      return kExitUnwritten;
    }
  }

  std::fprintf(out, "Replayed %llu of %llu frames (recorded by %s, seed %u): ",
               static_cast<unsigned long long>(played), static_cast<unsigned long long>(replay.frames),
               loader::Clip(replay.recordedBy).c_str(), replay.seed);
  // Tested before the hashes, so a run that quit early is reported as such even if its state had
  // already parted.
  if (played < replay.frames) {
    std::fprintf(out, "the game quit after frame %llu, where the recording ran on\n",
                 static_cast<unsigned long long>(played));
    return kExitDiverged;
  }
  if (comparison.diverged) {
    std::fprintf(out, "the state parted from the recording at frame %llu (recorded %s, replayed %s)\n",
                 static_cast<unsigned long long>(comparison.firstDifferentFrame),
                 HashText(comparison.recorded).c_str(), HashText(comparison.replayed).c_str());
    return kExitDiverged;
  }
  // Here all frames were played, and the reader accepts only hashes at multiples of
  // kHashEveryFrames within the run, so each recorded hash has been compared by now.
  if (replay.hashes.empty())
    std::fprintf(out, "no recorded hashes to compare with\n");
  else
    std::fprintf(out, "every hash matches the recording\n");
  return 0;
}

}  // namespace kb::app
