// Recording a headless run of the shipped game and playing it back: the same file gives the
// same hashes, the launch state is part of the recording, and bad files or data exit with 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/headless_runner.h"
#include "app/replay/replay_file.h"
#include "app/replay/replay_player.h"
#include "platform/prefs.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

using test::TempDir;
using test::WriteFile;

struct Played {
  int exitCode = -1;
  std::string out, err;
};

// Into memory; closing a memory stream is what hands over its text.
class MemoryFile {
 public:
  MemoryFile() : _file(open_memstream(&_buffer, &_size)) {}
  ~MemoryFile() {
    Close();
    std::free(_buffer);
  }
  std::FILE* get() { return _file; }
  std::string Close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
    return _buffer ? std::string(_buffer, _size) : std::string();
  }

 private:
  char* _buffer = nullptr;
  size_t _size = 0;
  std::FILE* _file;
};

Played Play(const ReplayRun& run) {
  MemoryFile out, err;
  Played played;
  played.exitCode = PlayReplay(run, out.get(), err.get());
  played.out = out.Close();
  played.err = err.Close();
  return played;
}

Played Play(const std::filesystem::path& file, bool verbose = false) {
  MemoryFile out, err;
  Played played;
  played.exitCode = PlayReplay({file, KB_ASSETS_DIR, verbose}, out.get(), err.get());
  played.out = out.Close();
  played.err = err.Close();
  return played;
}

class ReplayRuns : public ::testing::Test {
 protected:
  // A headless run of the shipped scene on `data`, recorded into `file`.
  void Record(int frames, const std::filesystem::path& file, uint32_t seed = 11) {
    HeadlessRun run;
    run.frames = frames;
    run.seed = seed;
    run.dataDir = data.path();
    run.assetsRoot = KB_ASSETS_DIR;
    run.recordFile = file;
    ASSERT_EQ(RunHeadless(run), 0) << log.Dump();
  }
  Replay Load(const std::filesystem::path& file) {
    const ReplayLoad loaded = LoadReplay(file);
    EXPECT_TRUE(loaded.replay) << loaded.error;
    return loaded.replay.value_or(Replay{});
  }

  test::LogCapture log;
  TempDir data, files;
};

TEST_F(ReplayRuns, TheSameFileGivesTheSameHashesAsTheRecordedRun) {
  Record(150, files / "run.json");
  const Replay recorded = Load(files / "run.json");
  ASSERT_EQ(recorded.frames, 150u);
  ASSERT_EQ(recorded.hashes.size(), 2u);
  EXPECT_EQ(recorded.seed, 11u);

  const Played first = Play(files / "run.json", true), second = Play(files / "run.json", true);
  EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_EQ(first.out, second.out);
  for (const auto& [frame, hash] : recorded.hashes)
    EXPECT_NE(first.out.find("frame " + std::to_string(frame) + " " + HashText(hash) + "\n"),
              std::string::npos)
        << first.out;
  const std::string result = "Replayed 150 of 150 frames (recorded by headless, seed 11): every hash matches";
  EXPECT_NE(first.out.find(result), std::string::npos) << first.out;

  // Without --verbose: where it is, then the result; no hash.
  const Played quiet = Play(files / "run.json");
  EXPECT_EQ(quiet.exitCode, 0) << quiet.out << quiet.err;
  EXPECT_EQ(quiet.out.find(HashText(recorded.hashes[0].hash)), std::string::npos) << quiet.out;
  EXPECT_EQ(quiet.out.rfind("replaying: frame 60 of 150\n", 0), 0u) << quiet.out;
  EXPECT_NE(quiet.out.find(result), std::string::npos) << quiet.out;
}

// The trace is the hash's input as text, frame by frame: the same replay traces alike, and a
// trace that cannot be written is exit 3 with the reason.
TEST_F(ReplayRuns, ATraceShowsWhatTheHashIsMadeOfFrameByFrame) {
  Record(10, files / "run.json");
  ReplayRun run{files / "run.json", KB_ASSETS_DIR};
  run.traceFrames = 3;
  std::string traces[2];
  for (std::string& trace : traces) {
    run.trace = files / "trace.txt";
    const Played played = Play(run);
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    trace = test::ReadFile(run.trace);
  }
  EXPECT_EQ(traces[0], traces[1]);
  const std::string& trace = traces[0];
  for (const char* wanted :
       {"frame 1\n[scene] ", "\nframe 3\n", "\n[kept across loads] ", "\n[level, cash, clock] "})
    EXPECT_NE(trace.find(wanted), std::string::npos) << wanted << " in\n" << trace.substr(0, 2000);
  EXPECT_EQ(trace.find("frame 4"), std::string::npos) << "only the first three frames";
  // An object's line: its name, active flag, layer, then placement.
  EXPECT_NE(trace.find("\nGun 1 "), std::string::npos) << trace.substr(0, 2000);

  run.trace = "/dev/full";
  const Played full = Play(run);
  EXPECT_EQ(full.exitCode, 3) << full.out;
  EXPECT_NE(full.err.find("--trace: cannot write /dev/full: No space left on device"), std::string::npos)
      << full.err;
}

TEST_F(ReplayRuns, TheLaunchStateIsRecordedAndRestored) {
  // A player on level 2: the replay must start there too, in a folder of its own.
  PrefsStore(data.path()).SetInt("UserLevel", 2);
  Record(70, files / "level2.json");
  Replay recorded = Load(files / "level2.json");
  EXPECT_NE(std::find(recorded.launchPrefs.begin(), recorded.launchPrefs.end(),
                      std::pair<std::string, int>{"UserLevel", 2}),
            recorded.launchPrefs.end());
  EXPECT_EQ(Play(files / "level2.json").exitCode, 0);

  // The same run said to start on level 1 is a different run, and the replay says where.
  for (auto& [key, value] : recorded.launchPrefs)
    if (key == "UserLevel") value = 1;
  ASSERT_EQ(SaveReplay(recorded, files / "level1.json"), "");
  const Played parted = Play(files / "level1.json");
  EXPECT_EQ(parted.exitCode, 1) << parted.out;
  EXPECT_NE(parted.out.find("parted from the recording at frame 60"), std::string::npos) << parted.out;
  EXPECT_EQ(PrefsStore(data.path()).GetInt("UserLevel"), 2) << "the player's own folder is not touched";
}

// What the file says of itself is echoed cut to a short text.
TEST_F(ReplayRuns, ALongRecordedByIsEchoedCut) {
  Replay replay;
  replay.frames = 3;
  replay.recordedBy = std::string(1 << 20, 'x');
  ASSERT_EQ(SaveReplay(replay, files / "long.json"), "");
  const Played played = Play(files / "long.json");
  EXPECT_EQ(played.exitCode, 0) << played.err;
  EXPECT_NE(played.out.find("(recorded by " + std::string(80, 'x') + "..., seed 0)"), std::string::npos)
      << played.out.substr(0, 300);
  EXPECT_LT(played.out.size(), 400u);
}

// A hash the replay would never compare is a bad file, not a pass.
TEST_F(ReplayRuns, AHashAtAFrameWhereNoneIsTakenExitsWith2AndItsPlace) {
  Record(130, files / "run.json");
  Replay replay = Load(files / "run.json");
  ASSERT_EQ(replay.hashes.size(), 2u);
  replay.hashes[1].frame = 121;
  ASSERT_EQ(SaveReplay(replay, files / "moved.json"), "");
  const Played moved = Play(files / "moved.json");
  EXPECT_EQ(moved.exitCode, 2) << moved.out;
  EXPECT_NE(moved.err.find("moved.json: /hashes/1/frame: no hash is taken at frame 121"), std::string::npos)
      << moved.err;
  EXPECT_EQ(moved.out, "") << "no frame runs";
}

TEST_F(ReplayRuns, AFileThatIsNotAReplayOrDataThatDoesNotLoadExitWith2) {
  WriteFile(files / "notes.json", "{\"format\": \"kickback-replay\", \"version\": 1, \"seed\": 1}");
  const Played bad = Play(files / "notes.json");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find((files / "notes.json").string() + ": /: missing \"frames\""), std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.out, "") << "no frame runs";

  const Played missing = Play(files / "nothing-here.json");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("nothing-here.json: no such replay file"), std::string::npos) << missing.err;

  Replay elsewhere;
  elsewhere.frames = 10;
  elsewhere.scene = "scenes/not-shipped.json";
  ASSERT_EQ(SaveReplay(elsewhere, files / "elsewhere.json"), "");
  const Played noScene = Play(files / "elsewhere.json");
  EXPECT_EQ(noScene.exitCode, 2);
  EXPECT_NE(noScene.err.find("scenes/not-shipped.json"), std::string::npos) << noScene.err;
  EXPECT_NE(noScene.err.find("did not load"), std::string::npos) << noScene.err;
}

}  // namespace
}  // namespace kb::app
