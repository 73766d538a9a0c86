// The replay file: what is written reads back the same, and a file that is not a valid replay
// is refused with the place of the fault.
#include "app/replay/replay_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace kb::app {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Builds a replay whose values sit at the edges of what the format must carry, so that a loss in
// writing or reading shows up as a difference. It must also stay valid, since the loader refuses
// entries that go back in time and hashes at frames that are not multiples of 60.
Replay FullReplay() {
  Replay r;
  r.recordedBy = "autoplay";
  // The largest seed accepted, 2^32 - 1; reading it through a signed 32-bit integer would not keep
  // it.
  r.seed = 4294967295u;
  r.scene = "scenes/game.json";
  r.frameSeconds = 1.0f / 60.0f;
  // 179 is also the longest run these hashes allow: the last one is at frame 120, and a replay may
  // run at most 59 frames past it.
  r.frames = 179;  // as a recorded run ends: before the hash after its last
  // The odd key holds both characters that a JSON Pointer escapes, '/' and '~', yet must come back
  // as the plain key. Its value is the smallest 32-bit int, written as a subtraction because
  // 2147483648 does not fit an int before the minus sign is applied.
  r.launchPrefs = {{"HapticsToggle", 0}, {"Odd/Key~", -2147483647 - 1}, {"UserLevel", 3}};
  r.screenWidth = 540;
  r.screenHeight = 960;
  // Two events share frame 62, so equal frames are allowed and their order has to survive. The x
  // positions lie past the 540-pixel width and must not be clamped, and 0.1f and 1e-7f have no
  // exact binary value, so they come back equal only if enough digits are written. The cancel
  // event carries nothing beyond its frame and kind.
  r.input = {{61, InputEvent::Kind::Down, 0, 540.25f, 0.1f}, {62, InputEvent::Kind::Move, 0, 541.0f, 1e-7f},
             {62, InputEvent::Kind::Up, 0, 541.0f, 1e-7f},   {70, InputEvent::Kind::KeyDown, 0, 0, 0, 13},
             {71, InputEvent::Kind::KeyUp, 0, 0, 0, 13},     {80, InputEvent::Kind::Cancel}};
  // The second answer is itself JSON text, so its quotes must be escaped on writing and it must
  // come back as a string, not as a parsed object.
  r.answers = {{90, "connectivity", "ok"}, {150, "ads.interstitial", "{\"filled\": true}"}};
  // The first hash is far above 2^53 and would lose its low digits if it passed through a double;
  // the file holds hashes as "0x" and 16 hex digits. The second checks the zero padding, as 0x1
  // has to become 0x0000000000000001.
  r.hashes = {{60, 0xfedcba9876543210ull}, {120, 0x1ull}};
  return r;
}

// Compares field by field with EXPECT, so one run reports every field that differs. A field added
// to Replay needs a line here too, or its loss in the file goes unnoticed.
void ExpectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.recordedBy, b.recordedBy);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.scene, b.scene);
  EXPECT_EQ(a.frameSeconds, b.frameSeconds);  // bit for bit: the replay steps with it
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.launchPrefs, b.launchPrefs);
  EXPECT_EQ(a.screenWidth, b.screenWidth);
  EXPECT_EQ(a.screenHeight, b.screenHeight);
  EXPECT_EQ(a.input, b.input);
  EXPECT_EQ(a.answers, b.answers);
  EXPECT_EQ(a.hashes, b.hashes);
}

TEST(ReplayFile, WhatIsSavedLoadsBackExactly) {
  TempDir dir;
  const Replay original = FullReplay();
  // An empty string means success. The "runs" folder is not made by the test, so saving has to
  // create it.
  ASSERT_EQ(SaveReplay(original, dir / "runs" / "a.json"), "");
  const ReplayLoad loaded = LoadReplay(dir / "runs" / "a.json");
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(loaded.replay) << loaded.error;
  ExpectSame(*loaded.replay, original);
  EXPECT_FALSE(std::filesystem::exists(dir / "runs" / "a.json.partial"));

  // One entry per line, so a diff of two recordings shows where they part.
  const std::string text = ReadFile(dir / "runs" / "a.json");
  // Pins the exact layout of an entry: four spaces, no blanks inside, keys in alphabetical order.
  // The trailing comma is there because this is the first of two answers.
  EXPECT_NE(text.find("\n    {\"answer\":\"ok\",\"channel\":\"connectivity\",\"frame\":90},\n"),
            std::string::npos)
      << text;
}

TEST(ReplayFile, OnlyWhatARunNeedsIsRequired) {
  // Zero frames need no hash, since the run stays within the 59 frames allowed without one. A
  // count of 60 or more here would be refused.
  const ReplayLoad loaded =
      ParseReplay(R"({"format": "kickback-replay", "version": 1, "seed": 9, "frames": 0})", "min.json");
  ASSERT_TRUE(loaded.replay) << loaded.error;
  EXPECT_EQ(loaded.replay->seed, 9u);
  EXPECT_EQ(loaded.replay->recordedBy, "headless");
  EXPECT_EQ(loaded.replay->scene, "");
  EXPECT_EQ(loaded.replay->frameSeconds, 1.0f / 60.0f);
  EXPECT_TRUE(loaded.replay->input.empty() && loaded.replay->launchPrefs.empty());
}

TEST(ReplayFile, WritingWhereNoFileCanBeIsAnErrorNamingTheFile) {
  TempDir dir;
  WriteFile(dir / "taken", "a file, not a folder");
  // A regular file stands where the parent folder would be, so neither the folder nor the replay
  // can be created. The failure must come back as text, not as an exception.
  const std::string error = SaveReplay(FullReplay(), dir / "taken" / "run.json");
  EXPECT_NE(error.find((dir / "taken" / "run.json").string()), std::string::npos) << error;
}

// The size limit of authored files holds for replays too, and is checked before anything is read.
TEST(ReplayFile, AFileLargerThanAnyReplayIsRefusedUnread) {
  TempDir dir;
  const std::filesystem::path file = dir / "padded.json";
  // The content starts out as a valid replay, so the refusal has to come from the size. Growing it
  // to 2^30 bytes makes it 64 times the 16 MiB limit.
  WriteFile(file, ReplayToJson(FullReplay()));
  std::filesystem::resize_file(file, std::uintmax_t{1} << 30);  // sparse: a gigabyte of nothing on disk
  const ReplayLoad loaded = LoadReplay(file);
  EXPECT_FALSE(loaded.replay);
  EXPECT_EQ(loaded.error, file.string() + ": file too large (more than 16 MiB)");

  // The same path is reused for a folder, so the file has to go first. Having the name is not
  // enough to be opened as a replay.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_EQ(LoadReplay(file).error, file.string() + ": not a regular file");
}

// One refused text. The name becomes part of the test's name, so it must be unique and hold only
// letters and digits; the expected message is matched as a substring and may stop early.
struct BadCase {
  const char* name;
  std::string text;
  std::string says;  // the place and the problem, after the file name
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
// whole case, one of which holds a key of 100000 characters.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

// Wraps extra fields in an otherwise complete 100-frame replay; they must begin with a comma, as
// the text before them ends in a value. Without hashes the result is itself refused for running
// more than 59 frames, so a case that adds none relies on its own fault being reported before that
// check.
std::string With(const std::string& fields) {
  return R"({"format": "kickback-replay", "version": 1, "seed": 1, "frames": 100)" + fields + "}";
}

class BadReplay : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadReplay, IsRefusedNamingTheFileAndThePlace) {
  // The file name is only a label for messages: the text is parsed from memory and nothing is read
  // from disk.
  const ReplayLoad loaded = ParseReplay(GetParam().text, "runs/bad.json");
  EXPECT_FALSE(loaded.replay);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the file name.
  EXPECT_EQ(loaded.error.rfind("runs/bad.json: ", 0), 0u) << loaded.error;
  EXPECT_NE(loaded.error.find(GetParam().says), std::string::npos) << loaded.error;
  EXPECT_LT(loaded.error.size(), 300u) << "a message is one short line";
}

// Syntax faults are placed by line and column, faults of content by JSON Pointer, where '/' in a
// key is shown as "~1". Columns count from 1: the text of CutShort is 38 characters long, so its
// fault is at column 39, just past the end, and in FramesTwice the second "frames" key opens at
// column 70. Changing the text that With() puts first moves column 87 of NumberBeyondAnyDouble,
// and changing its 100 frames moves the upper bound in the input cases. With a hash at frame 60, a
// run may have at most 119 frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadReplay,
    ::testing::Values(
        BadCase{"Empty", "", "not a replay file (line 1, column 1: invalid JSON"},
        BadCase{"CutShort", R"({"format": "kickback-replay", "seed": )",
                "not a replay file (line 1, column 39: invalid JSON"},
        BadCase{"NumberBeyondAnyDouble", With(R"(, "frameSeconds": 1e400)"),
                "not a replay file (line 1, column 87: number out of range: 1e400)"},
        BadCase{"NotAnObject", "[1, 2]", "/: expected an object"},
        BadCase{"OtherFormat", R"({"format": "savegame", "version": 1, "seed": 1, "frames": 1})",
                "/format: expected \"kickback-replay\""},
        BadCase{"NewerVersion", R"({"format": "kickback-replay", "version": 2, "seed": 1, "frames": 1})",
                "/version: version 2 is not one this build reads"},
        BadCase{"NoSeed", R"({"format": "kickback-replay", "version": 1, "frames": 1})",
                "/: missing \"seed\""},
        BadCase{"NegativeSeed", R"({"format": "kickback-replay", "version": 1, "seed": -1, "frames": 1})",
                "/seed: expected a whole number from 0 to 4294967295"},
        BadCase{"FractionalFrames",
                R"({"format": "kickback-replay", "version": 1, "seed": 1, "frames": 1.5})",
                "/frames: expected a whole number from 0"},
        BadCase{"ZeroFrameStep", With(R"(, "frameSeconds": 0)"), "/frameSeconds: expected a number above 0"},
        BadCase{"MisspeltKey", With(R"(, "imput": [])"), "/imput: unknown key"},
        BadCase{"PrefNotInteger", With(R"(, "launch": {"prefs": {"User/Level": "three"}})"),
                "/launch/prefs/User~1Level: expected a whole number"},
        BadCase{"PrefTooBig", With(R"(, "launch": {"prefs": {"UserCash": 2147483648}})"),
                "/launch/prefs/UserCash: expected a whole number from -2147483648 to 2147483647"},
        BadCase{"ScreenWithoutHeight", With(R"(, "launch": {"screen": {"width": 540}})"),
                "/launch/screen: missing \"height\""},
        BadCase{"ScreenTooWide", With(R"(, "launch": {"screen": {"width": 20000, "height": 960}})"),
                "/launch/screen/width: expected a whole number from 1 to 16384"},
        BadCase{"InputBeforeFrameOne",
                With(R"(, "input": [{"frame": 0, "event": "down", "finger": 0, "x": 1, "y": 1}])"),
                "/input/0/frame: expected a whole number from 1 to 100"},
        BadCase{"InputAfterTheRun",
                With(R"(, "input": [{"frame": 101, "event": "up", "finger": 0, "x": 1, "y": 1}])"),
                "/input/0/frame: expected a whole number from 1 to 100"},
        BadCase{"UnknownEvent",
                With(R"(, "input": [{"frame": 2, "event": "tap", "finger": 0, "x": 1, "y": 1}])"),
                "/input/0/event: expected \"down\", \"move\", \"up\", \"keydown\", \"keyup\" or \"cancel\", "
                "not \"tap\""},
        BadCase{"KeyOutOfRange", With(R"(, "input": [{"frame": 2, "event": "keydown", "key": 0}])"),
                "/input/0/key: expected a whole number from 1 to"},
        BadCase{"PointerFieldsOnACancel", With(R"(, "input": [{"frame": 2, "event": "cancel", "x": 1}])"),
                "/input/0/x: unknown key"},
        BadCase{"InputWithoutPosition",
                With(R"(, "input": [{"frame": 2, "event": "down", "finger": 0, "x": 1}])"),
                "/input/0: missing \"y\""},
        BadCase{"InputOutOfOrder",
                With(R"(, "input": [{"frame": 5, "event": "down", "finger": 0, "x": 1, "y": 1},)"
                     R"( {"frame": 4, "event": "up", "finger": 0, "x": 1, "y": 1}])"),
                "/input/1/frame: goes back in time"},
        BadCase{"AnswerWithoutChannel", With(R"(, "answers": [{"frame": 3, "channel": "", "answer": "ok"}])"),
                "/answers/0/channel: expected a channel name"},
        BadCase{"AnswerNotText", With(R"(, "answers": [{"frame": 3, "channel": "net", "answer": true}])"),
                "/answers/0/answer: expected a text"},
        BadCase{"HashNotHex", With(R"(, "hashes": [{"frame": 60, "state": "0x12345678abcdefgh"}])"),
                "/hashes/0/state: expected \"0x\" and 16 hex digits"},
        BadCase{"InputNotAList", With(R"(, "input": {"frame": 1})"), "/input: expected a list"},
        // The limits: what would run for ever, compare nothing or echo without end.
        BadCase{
            "FramesTwice",
            R"({"format": "kickback-replay", "version": 1, "seed": 1, "frames": 30, "frames": 2147483648})",
            "not a replay file (line 1, column 70: duplicate key \"frames\")"},
        BadCase{"FramesWithoutAnyHash", With(""),
                "/frames: 100 frames, but no hash is recorded: a replay runs at most 59 frames past its last "
                "hash"},
        BadCase{"FramesFarPastTheLastHash",
                R"({"format": "kickback-replay", "version": 1, "seed": 1, "frames": 1000000000000000,)"
                R"( "hashes": [{"frame": 60, "state": "0x0000000000000001"}]})",
                "/frames: 1000000000000000 frames, but the last hash is at frame 60"},
        BadCase{"HashWhereNoneIsTaken", With(R"(, "hashes": [{"frame": 61, "state": "0x0000000000000001"}])"),
                "/hashes/0/frame: no hash is taken at frame 61 (one after every 60th frame)"},
        BadCase{"HashAfterTheRun",
                With(R"(, "hashes": [{"frame": 60, "state": "0x0000000000000001"},)"
                     R"( {"frame": 120, "state": "0x0000000000000002"}])"),
                "/hashes/1/frame: frame 120 is after the run's last (100)"},
        BadCase{"HashTwice",
                With(R"(, "hashes": [{"frame": 60, "state": "0x0000000000000001"},)"
                     R"( {"frame": 60, "state": "0x0000000000000002"}])"),
                "/hashes/1/frame: a second hash for frame 60"},
        BadCase{"LongUnknownKeyIsCut", With(", \"" + std::string(100000, 'k') + "\": 1"),
                "/" + std::string(80, 'k') + "...: unknown key"}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kb::app
