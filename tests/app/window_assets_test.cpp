// The window plays the assets folder it is given: with --dev, a save in that folder (a copy of
// the shipped one) reloads the running scene, as a level maker working on their own copy sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kb::test::ReadFile;
using kb::test::ShellQuote;
using kb::test::TempDir;

TEST(Window, WithDevASaveInTheGivenAssetsFolderReloadsTheScene) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run here";
  TempDir top{"kickback-window-assets"};
  const fs::path assets = top / "my-assets";
  fs::copy(KB_ASSETS_DIR, assets, fs::copy_options::recursive);
  const fs::path block = assets / "templates/blocks/EB1_L1_H1.json";
  std::string edited = ReadFile(block);
  const std::string from = "\"size\": [6.0, 1.0, 10.0]";
  ASSERT_NE(edited.find(from), std::string::npos);
  edited.replace(edited.find(from), from.size(), "\"size\": [7.25, 1.0, 10.0]");
  kb::test::WriteFile(top / "edited.json", edited);

  // The window runs past its splash, the edit is saved (renamed into place, as editors save),
  // and two seconds later the system closes the window.
  const std::string inside = "XDG_DATA_HOME=" + ShellQuote((top / "xdg").string()) +
                             " SDL_AUDIODRIVER=dummy " + ShellQuote(KB_APP_PATH) + " --dev --assets " +
                             ShellQuote(assets.string()) + " & game=$!; sleep 3; mv " +
                             ShellQuote((top / "edited.json").string()) + " " + ShellQuote(block.string()) +
                             "; sleep 2; kill -TERM $game; wait $game";
  const std::string command =
      "env -u ASAN_OPTIONS -u LSAN_OPTIONS xvfb-run -a -s '-screen 0 720x1280x24' sh -c " +
      ShellQuote(inside) + " > " + ShellQuote((top / "output.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadFile(top / "output.txt");
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  const std::string log = ReadFile(top / "xdg" / "kickback" / "logs" / "kickback.log");
  EXPECT_NE(log.find("Reloaded scenes/game.json"), std::string::npos) << log;
}

}  // namespace
