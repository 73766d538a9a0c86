// A wrong command line gets one clear line naming the option and what it takes, and the exit
// code for usage errors, before anything runs or is written; every command that runs the game
// checks its options alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

constexpr int kUsage = 64;

struct UsageCase {
  const char* name;
  std::vector<std::string> options;  // after the command
  std::string line;                  // everything the program prints
};

std::vector<UsageCase> Cases(const fs::path& aFile) {
  const std::string file = aFile.string();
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

class CommandLine : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandLine, AWrongValueIsOneLineAndTheUsageExitCode) {
  TempDir top;
  WriteFile(top / "a-file", "not a folder");
  for (const UsageCase& c : Cases(top / "a-file")) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {GetParam()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    if (GetParam() == "screenshot") args.insert(args.end(), {"--out", (top / "shot.png").string()});
    const Outcome run = RunKickback(args, "XDG_DATA_HOME=" + ShellQuote((top / "xdg").string()));
    EXPECT_EQ(run.exitCode, kUsage) << run.output;
    EXPECT_EQ(run.output, c.line);
    EXPECT_FALSE(fs::exists(top / "xdg")) << "nothing is written";
    EXPECT_FALSE(fs::exists(top / "shot.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGameCommand, CommandLine, ::testing::Values("headless", "screenshot"),
                         [](const auto& param) { return param.param; });

TEST(CommandLine, HelpListsTheExitCodes) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"headless", "--help"}, {"screenshot", "--help"}}) {
    const Outcome run = RunKickback(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("Exit codes: 0 done; 1 the command could not do its work; 2 the game's data did "
                        "not load; 3 an output file could not be written; 64 a wrong command line."),
        std::string::npos)
        << run.output;
  }
}

TEST(CommandLine, ScenesThatAreNoFileSayWhatTheyAre) {
  TempDir data;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"scenes", "error: assets/scenes: not a regular file\n"},
      {"scenes/" + std::string(300, 'x') + ".json",
       "error: scenes/" + std::string(73, 'x') + "...: name too long\n"},
  };
  for (const auto& [scene, line] : cases) {
    const Outcome run = RunKickback({"headless", "--scene", scene, "--data-dir", data.path().string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kb::test
