// The real game in a window on a virtual display, closed by the system as a desktop closes it:
// it ends with exit 0 and, in a sanitizer build, with the leak check on and nothing reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace {

using kb::test::ShellQuote;
using kb::test::TempDir;

TEST(Window, ATerminatedWindowQuitsCleanlyWithTheLeakCheckOn) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run here";
  TempDir data;
  const std::string inside = "XDG_DATA_HOME=" + ShellQuote(data.path().string()) + " SDL_AUDIODRIVER=dummy " +
                             ShellQuote(KB_APP_PATH) + " & game=$!; sleep 4; kill -TERM $game; wait $game";
  const std::string command =
      "env -u ASAN_OPTIONS -u LSAN_OPTIONS xvfb-run -a -s '-screen 0 720x1280x24' sh -c " +
      ShellQuote(inside) + " > " + ShellQuote((data / "output.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = kb::test::ReadFile(data / "output.txt");
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
}

}  // namespace
