// A wrong command line gets one clear line naming the option and what it takes, and the exit
// code for usage errors, before anything runs or is written; every command that runs the game
// checks its options alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

// HelpListsTheExitCodes looks for the same number in the help text, so the two have to change
// together.
constexpr int kUsage = 64;

// One wrong option and the complete answer to it. The name is used just for the failure trace.
struct UsageCase {
  const char* name;
  std::vector<std::string> options;  // after the command
  // Compared whole, with stdout and stderr joined, so it needs its final newline and a second
  // message on either stream fails the case.
  std::string line;                  // everything the program prints
};

// A function and not a constant table, because several messages quote a path that exists just for
// the running test. aFile must be a regular file: its parent stands in for a folder where a file
// is wanted, and a path below it can't be created.
std::vector<UsageCase> Cases(const fs::path& aFile) {
  const std::string file = aFile.string();
  // The bounds sit at the edges of 32-bit integers: 2147483648 is one more than the signed
  // maximum, and seeds run to the unsigned maximum, 4294967295. Zero is refused for --start-at,
  // whose range begins at 1, while --frames accepts it.
  return {
      {"NegativeFrames",
       {"--frames", "-1"},
       "kickback: --frames: expected a whole number from 0 to 2147483647, got \"-1\" (see --help)\n"},
      {"HexadecimalFrames",
       {"--frames", "0x10"},
       "kickback: --frames: expected a whole number from 0 to 2147483647, got \"0x10\" (see --help)\n"},
      {"FramesBeyondRange",
       {"--frames", "2147483648"},
       "kickback: --frames: expected a whole number from 0 to 2147483647, got \"2147483648\" (see --help)\n"},
      {"FramesWithExponent",
       {"--frames", "1e3"},
       "kickback: --frames: expected a whole number from 0 to 2147483647, got \"1e3\" (see --help)\n"},
      {"EmptySeed",
       {"--seed", ""},
       "kickback: --seed: expected a whole number from 0 to 4294967295, got \"\" (see --help)\n"},
      {"NegativeSeed",
       {"--seed", "-4"},
       "kickback: --seed: expected a whole number from 0 to 4294967295, got \"-4\" (see --help)\n"},
      {"EmptyDataFolder",
       {"--data-dir", ""},
       "kickback: --data-dir: expected a folder, got an empty path (see --help)\n"},
      {"DataFolderIsAFile",
       {"--data-dir", file},
       "kickback: --data-dir: " + file + " is not a folder (see --help)\n"},
      {"StartAtZero",
       {"--start-at", "0"},
       "kickback: --start-at: expected a whole number from 1 to 2147483647, got \"0\" (see --help)\n"},
      {"StartAtNegative",
       {"--start-at", "-1"},
       "kickback: --start-at: expected a whole number from 1 to 2147483647, got \"-1\" (see --help)\n"},
      {"EmptyReport",
       {"--report", ""},
       "kickback: --report: expected a file, got an empty path (see --help)\n"},
      {"ReportIsAFolder",
       {"--report", aFile.parent_path().string()},
       "kickback: --report: " + aFile.parent_path().string() + " is a folder (see --help)\n"},
      {"DataFolderUnderAFile",
       {"--data-dir", file + "/kickback"},
       "kickback: --data-dir: " + file + "/kickback cannot be made: " + file +
           " is not a folder (see --help)\n"},
  };
}

// The parameter is the command's name. The plain TESTs below share the suite name but not this
// fixture, since gtest registers the parameterized ones as EveryGameCommand/CommandLine.
class CommandLine : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandLine, AWrongValueIsOneLineAndTheUsageExitCode) {
  TempDir top;
  WriteFile(top / "a-file", "not a folder");
  for (const UsageCase& c : Cases(top / "a-file")) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {GetParam()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // With a usable --out in place, the option under test is the one thing wrong, and there is a
    // known path to look for afterwards.
    if (GetParam() == "screenshot") args.insert(args.end(), {"--out", (top / "shot.png").string()});
    // The folder is named but not created, so finding it later means the program wrote there. The
    // value is quoted because the command goes through a shell.
    const Outcome run = RunKickback(args, "XDG_DATA_HOME=" + ShellQuote((top / "xdg").string()));
    EXPECT_EQ(run.exitCode, kUsage) << run.output;
    EXPECT_EQ(run.output, c.line);
    // All cases of one command share this folder, so if one run creates it the cases after it fail
    // here too; the first trace is the one to read.
    EXPECT_FALSE(fs::exists(top / "xdg")) << "nothing is written";
    EXPECT_FALSE(fs::exists(top / "shot.png"));
  }
}

// The command doubles as the test's name, and gtest accepts just letters, digits and underscores
// there. Adding a command with a hyphen, such as check-levels, needs a generator that replaces it.
INSTANTIATE_TEST_SUITE_P(EveryGameCommand, CommandLine, ::testing::Values("headless", "screenshot"),
                         [](const auto& param) { return param.param; });

// What a newcomer types, and the first thing each answers. The tools answer bad values in the
// runner's words.
struct FirstLineCase {
  // The complete command line, including the command, unlike UsageCase::options.
  std::vector<std::string> args;
  // Two codes are listed where the result depends on how the attempt is played.
  std::vector<int> exitCodes;  // the one expected, or those allowed
  // Text that varies from run to run, such as the time after "game seconds in ", has to stay out
  // of it. Ending it with a newline also pins where the line stops.
  std::string firstLine;       // the start of the first line printed
};

// Covers the tools as well as the game commands. Two rows carry a sum: level 99 is entry 3 of 24
// because (99 - 1) % 24 + 1 = 3, and in "5,10@540:-1" the comma separates two taps, of which the
// first passes, so the message names item 2.
TEST(CommandLine, EachCommandLineGivesItsExitCodeAndFirstLine) {
  TempDir top;
  WriteFile(top / "a-file", "not a folder");
  const std::string file = (top / "a-file").string(), shot = (top / "shot.png").string();
  // Stops before the upper limit, which differs by option: 2147483647 for --level, 10000 for
  // --budget, 100000 for --levels.
  const std::string wholeFrom1 = "expected a whole number from 1 to ";
  const std::vector<FirstLineCase> cases = {
      {{"nosuchcommand"},
       {kUsage},
       "kickback: \"nosuchcommand\" is not a command; the commands are headless, screenshot, replay, "
       "autoplay and check-levels (see --help)\n"},
      {{"headless", "--frames", "2"}, {0}, "Ran 2 frames of scenes/game.json: 0.03 game seconds in "},
      {{"headless", "--taps", "100@9999:9999"},
       {kUsage},
       "kickback: --taps: item 1: the point 9999:9999 is off the 1080 x 1920 screen, whose pixels count "
       "from 0:0 at the bottom left (see --help)\n"},
      {{"screenshot", "--out", shot, "--taps", "5,10@540:-1"},
       {kUsage},
       "kickback: --taps: item 2: the point 540:-1 is off the 1080 x 1920 screen"},
      {{"check-levels", "--level", "0"},
       {kUsage},
       "kickback: --level: " + wholeFrom1 + "2147483647, got \"0\" (see --help)\n"},
      {{"check-levels", "--budget", "0"}, {kUsage}, "kickback: --budget: " + wholeFrom1 + "10000, got \"0\""},
      {{"check-levels", "--seed", "-4"},
       {kUsage},
       "kickback: --seed: expected a whole number from 0 to 4294967295"},
      // Won or not in its one attempt; either way it says which level of the catalogue it is.
      {{"check-levels", "--level", "99", "--budget", "1"},
       {0, 1},
       "level 99 is catalogue entry 3 of 24: levels past the catalogue start again from its first\n"},
      {{"autoplay", "--levels", "0"}, {kUsage}, "kickback: --levels: " + wholeFrom1 + "100000, got \"0\""},
      {{"autoplay", "--levels", "1", "--seed", "-4"},
       {kUsage},
       "kickback: --seed: expected a whole number from 0 to 4294967295, got \"-4\" (see --help)\n"},
      {{"autoplay", "--levels", "1", "--data-dir", file},
       {kUsage},
       "kickback: --data-dir: " + file + " is not a folder (see --help)\n"},
      {{"autoplay", "--levels", "1", "--max-attempts", "0"},
       {kUsage},
       "kickback: --max-attempts: " + wholeFrom1},
      {{"replay", file, "--assets", "/no/such/folder"}, {kUsage}, "kickback: --assets: "},
      // The window's own, checked as every command's.
      {{"--assets", "/no/such/folder"}, {kUsage}, "kickback: --assets: "},
      {{"--assets", file}, {kUsage}, "kickback: --assets: "},
      {{"--assets", KB_ASSETS_DIR, "headless", "--frames", "2"},
       {kUsage},
       "kickback: --assets before the command's name is the window's; give it after \"headless\" (see "
       "--help)\n"},
      {{"headless", "--assets", KB_ASSETS_DIR, "--frames", "2"}, {0}, "Ran 2 frames of scenes/game.json"},
  };
  // The rows share one data folder under top, and those expected to exit with 0 may leave files in
  // it for the rows after them.
  for (const FirstLineCase& c : cases) {
    std::string line = "kickback";
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    const Outcome run = RunKickback(c.args, "XDG_DATA_HOME=" + ShellQuote((top / "xdg").string()));
    EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), run.exitCode), c.exitCodes.end())
        << "exit " << run.exitCode << "\n"
        << run.output;
    // substr stops at the end of a short output, so a program that prints too little gives a
    // readable mismatch. Anything after the expected start is allowed.
    EXPECT_EQ(run.output.substr(0, c.firstLine.size()), c.firstLine) << run.output;
  }
}

TEST(CommandLine, HelpListsTheExitCodes) {
  // The type is spelled out because a range-for can't deduce one from nested braces.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"headless", "--help"}, {"screenshot", "--help"}}) {
    const Outcome run = RunKickback(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The sentence is searched for unbroken, so wrapping it over two lines in the help would fail
    // here.
    EXPECT_NE(
        run.output.find("Exit codes: 0 done; 1 the command could not do its work; 2 the game's data did "
                        "not load; 3 an output file could not be written; 64 a wrong command line."),
        std::string::npos)
        << run.output;
  }
}

// A bad scene is exit code 2, the game's data did not load, and not 64: the option itself is well
// formed and the failure comes from opening what it names.
TEST(CommandLine, ScenesThatAreNoFileSayWhatTheyAre) {
  TempDir data;
  // The second name is cut to 80 characters before the dots: "scenes/" is 7 and 73 of the 300 x's
  // follow. Its 300-character file name exceeds the 255 bytes common file systems allow.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"scenes", "error: assets/scenes: not a regular file\n"},
      {"scenes/" + std::string(300, 'x') + ".json",
       "error: scenes/" + std::string(73, 'x') + "...: name too long\n"},
  };
  for (const auto& [scene, line] : cases) {
    const Outcome run = RunKickback({"headless", "--scene", scene, "--data-dir", data.path().string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    // Searched for and not compared whole, so other output may surround the error.
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kb::test
