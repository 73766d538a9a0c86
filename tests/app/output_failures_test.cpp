// Outputs that cannot be written: every command that writes a file says why and exits 3, and
// leaves no half file (nor an empty one) where the last good one stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/kickback_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

struct OutputCommand {
  const char* name;
  // The command line writing its output to `out`, its data in `data`.
  std::function<std::vector<std::string>(const std::string& out, const std::string& data)> args;
  const char* says;  // what a success would have printed
};

void PrintTo(const OutputCommand& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<OutputCommand>& Commands() {
  static const std::vector<OutputCommand> commands = {
      {"HeadlessReport",
       [](const std::string& out, const std::string& data) {
         return std::vector<std::string>{"headless", "--frames", "2", "--data-dir", data, "--report", out};
       },
       ""},
      {"HeadlessRecord",
       [](const std::string& out, const std::string& data) {
         return std::vector<std::string>{"headless", "--frames", "2", "--data-dir", data, "--record", out};
       },
       "Recorded"},
      {"AutoplayRecord",
       [](const std::string& out, const std::string& data) {
         return std::vector<std::string>{"autoplay",   "--levels", "1",        "--seed", "7",
                                         "--data-dir", data,       "--record", out};
       },
       "Recorded"},
      {"CheckLevelsWriteSolutions",
       [](const std::string& out, const std::string&) {
         return std::vector<std::string>{"check-levels",      "--level", "1", "--budget", "1",
                                         "--write-solutions", out};
       },
       "Wrote"},
      {"ScreenshotOut",
       [](const std::string& out, const std::string& data) {
         return std::vector<std::string>{"screenshot", "--frames", "2", "--data-dir", data, "--out", out};
       },
       "Wrote"},
  };
  return commands;
}

// The screenshot draws offscreen; Mesa's software GL leaves its own allocations behind at exit.
const char* kEnvironment =
    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";

void ExpectRefused(const Outcome& run, const OutputCommand& c) {
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
  if (*c.says) {
    EXPECT_EQ(run.output.find(c.says), std::string::npos) << "claimed success:\n" << run.output;
  }
}

class OutputFailures : public ::testing::TestWithParam<OutputCommand> {};

// /dev/full takes the open and fails every write. Reached through a link in a folder of the
// test's own, so a build that replaced the target by renaming over it replaces only the link.
TEST_P(OutputFailures, AFullDeviceIsExit3WithItsReason) {
  const OutputCommand& c = GetParam();
  TempDir folder;
  fs::create_symlink("/dev/full", folder / "full");
  const Outcome run =
      RunKickback(c.args((folder / "full").string(), (folder / "data").string()), kEnvironment);
  ExpectRefused(run, c);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A tmpfs of 16 KiB, filled to the last block, in a mount namespace of the command's own
// (unshare -rm: no privilege needed where user namespaces are allowed). The last good output
// stays as it was.
TEST_P(OutputFailures, AFullDiskIsExit3AndKeepsTheLastGoodFile) {
  const OutputCommand& c = GetParam();
  TempDir folder;
  const fs::path disk = folder / "disk";
  fs::create_directories(disk);
  const std::string mount = "mount -t tmpfs -o size=16k kickback-full-disk " + ShellQuote(disk.string());
  if (RunKickback({"--help"}, "unshare -rm sh -c " + ShellQuote(mount + " || exit 99") + " sh").exitCode != 0)
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of our own here (unshare -rm refused)";
  const fs::path out = disk / "out";
  // The disk goes with the namespace when the command ends: what it holds then is shown by the
  // same shell, after a marker, and the command's own exit code is passed on.
  const std::string script = mount + " && printf 'the last good one' > " + ShellQuote(out.string()) +
                             " && { cat /dev/zero > " + ShellQuote((disk / "filler").string()) +
                             " 2>/dev/null; \"$@\"; code=$?; echo '--- the disk now:'; cat " +
                             ShellQuote(out.string()) + "; echo; ls -a " + ShellQuote(disk.string()) +
                             "; exit $code; }";
  const Outcome run =
      RunKickback(c.args(out.string(), (folder / "data").string()),
                  std::string(kEnvironment) + " unshare -rm sh -c " + ShellQuote(script) + " sh");
  ExpectRefused(run, c);
  const std::string after =
      run.output.substr(std::min(run.output.find("--- the disk now:"), run.output.size()));
  EXPECT_NE(after.find("the last good one"), std::string::npos) << run.output;
  EXPECT_EQ(after.find(".partial"), std::string::npos) << "a partial file was left:\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputFailures, ::testing::ValuesIn(Commands()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kb::test
