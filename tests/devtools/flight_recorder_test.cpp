// The window's flight recorder, driven headless as the window drives it: a file written mid-run
// at a saved level replays with the recorded hashes, and a recorder past its limits stops once,
// keeping a file that still replays.
#include "devtools/flight_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/headless_session.h"
#include "app/play_start.h"
#include "app/replay/replay_player.h"
#include "game/Prefs.h"
#include "platform/engine/engine_core.h"
#include "platform/input/tap_script.h"
#include "platform/prefs.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::devtools {
namespace {

using test::TempDir;

constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kSeed = 23;

// A run of the shipped game on `data` (saved at `level`), recorded from launch; play starts as
// soon as the start button can be hit (frame 303) and the gun fires from frame 320 on. `saveAt` is when F9 is
// pressed.
struct RecordedRun {
  FlightSave saved;
  int levelWhenSaved = 0;
  uint64_t framesRun = 0;
};

// The game is laid out for the window's first size (540 x 960), as `kickback --dev` opens; with
// `resizeAt` the window is made larger before that frame.
RecordedRun RecordRun(const TempDir& data, int level, FlightLimits limits, uint64_t frames, uint64_t saveAt,
                      uint64_t resizeAt = 0) {
  PrefsStore(data.path()).SetInt(AddOns::Prefs::UserLevelKey, level);
  FlightRecorder recorder(limits);
  recorder.Begin(data.path(), kSeed, "", kStep);
  RecordedRun run;
  app::HeadlessSession session({KB_ASSETS_DIR, data.path(), kSeed, "", 540, 960});
  EXPECT_TRUE(session.ok()) << session.error();
  recorder.Watch(session.engine());
  std::string error;
  std::optional<TapScript> taps =
      TapScript::Parse("320-330,345@300:900,380-400@700:1000,430,470-480", &error);
  EXPECT_TRUE(taps) << error;
  taps->SetPointScreen(1080, 1920);
  app::PlayStarter starter(30);
  for (uint64_t frame = 1; frame <= frames && session.ok(); ++frame) {
    if (frame == resizeAt) Screen::SetSize(600, 1000);
    taps->FeedFrame(static_cast<long long>(frame));
    starter.BeforeFrame(frame);
    if (!session.Step(kStep)) break;
    starter.AfterFrame(frame);
    recorder.AfterFrame(session.engine());
    run.framesRun = frame;
    if (frame == saveAt) {
      run.levelWhenSaved = AddOns::Prefs::UserLev();
      run.saved = recorder.Save(data.path(), run.levelWhenSaved, 1'800'000'000);
    }
  }
  return run;
}

int Replayed(const std::filesystem::path& file, std::string* out) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  const int code = app::PlayReplay({file, KB_ASSETS_DIR, false}, stream, stream);
  std::fclose(stream);
  *out = buffer ? std::string(buffer, size) : "";
  std::free(buffer);
  return code;
}

TEST(FlightRecorder, AFileSavedMidRunAtLevelThreeReplaysWithTheRecordedHashes) {
  TempDir data;
  const RecordedRun run = RecordRun(data, 3, {}, 500, 460);
  ASSERT_EQ(run.framesRun, 500u);
  ASSERT_EQ(run.saved.error, "");
  EXPECT_EQ(run.levelWhenSaved, 3);
  EXPECT_EQ(run.saved.file.parent_path(), data / "recordings");
  EXPECT_EQ(run.saved.file.filename().string(), FlightFileName(1'800'000'000, 3));
  EXPECT_NE(run.saved.file.filename().string().find("-level3.json"), std::string::npos);

  const app::ReplayLoad loaded = app::LoadReplay(run.saved.file);
  ASSERT_TRUE(loaded.replay) << loaded.error;
  const app::Replay& replay = *loaded.replay;
  // What F9 took: the run up to the frame it was pressed after, from launch.
  EXPECT_EQ(replay.frames, 460u);
  EXPECT_EQ(replay.seed, kSeed);
  EXPECT_EQ(replay.recordedBy, "window");
  EXPECT_EQ(replay.screenWidth, 540);
  EXPECT_EQ(replay.screenHeight, 960);
  ASSERT_EQ(replay.hashes.size(), 7u);
  EXPECT_FALSE(replay.input.empty());
  for (const app::InputEvent& e : replay.input) EXPECT_LE(e.frame, 460u);
  bool launchedAtThree = false;
  for (const auto& [key, value] : replay.launchPrefs)
    launchedAtThree |= key == AddOns::Prefs::UserLevelKey && value == 3;
  EXPECT_TRUE(launchedAtThree);

  std::string out;
  EXPECT_EQ(Replayed(run.saved.file, &out), 0) << out;
  EXPECT_NE(out.find("every hash matches the recording"), std::string::npos) << out;
}

// Past either limit, or when the window changes size, the recorder says so once, stops at the
// frame before, and what it kept is a replay that plays to the end with its hashes.
struct LimitCase {
  std::string name;
  FlightLimits limits;
  std::string says;
  uint64_t resizeAt = 0;
};

class FlightRecorderLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FlightRecorderLimits, StopOnceAndKeepAReplayThatPlays) {
  TempDir data;
  test::LogCapture log;
  const RecordedRun run = RecordRun(data, 3, GetParam().limits, 500, 500, GetParam().resizeAt);
  ASSERT_EQ(run.saved.error, "");
  EXPECT_EQ(log.CountContaining("flight recorder: stopped at frame"), 1) << log.Find("flight recorder");
  EXPECT_TRUE(log.Contains(GetParam().says)) << log.Find("flight recorder");

  const app::ReplayLoad loaded = app::LoadReplay(run.saved.file);
  ASSERT_TRUE(loaded.replay) << loaded.error;
  EXPECT_LT(loaded.replay->frames, 500u);
  EXPECT_LE(loaded.replay->input.size(), GetParam().limits.inputEvents);
  EXPECT_LE(loaded.replay->hashes.size(), GetParam().limits.hashes);
  std::string out;
  EXPECT_EQ(Replayed(run.saved.file, &out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, FlightRecorderLimits,
                         ::testing::Values(LimitCase{"InputEvents", {3, 100}, "(3 input events)"},
                                           LimitCase{"Hashes", {1000, 6}, "(6 state hashes)"},
                                           LimitCase{"WindowResized", {}, "the window changed size", 400}),
                         [](const ::testing::TestParamInfo<LimitCase>& c) { return c.param.name; });

}  // namespace
}  // namespace kb::devtools
