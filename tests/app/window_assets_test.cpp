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
  const std::string original = ReadFile(block);
  const std::string from = "\"size\": [6.0, 1.0, 10.0]";
  ASSERT_NE(original.find(from), std::string::npos);
  for (const char* width : {"7.25", "7.5"}) {
    std::string edited = original;
    edited.replace(edited.find(from), from.size(), std::string("\"size\": [") + width + ", 1.0, 10.0]");
    kb::test::WriteFile(top / (std::string("edited-") + width + ".json"), edited);
  }
  const fs::path log = top / "xdg" / "kickback" / "logs" / "kickback.log";

  // The window runs, the edit is saved (renamed into place, as editors save) every half second,
  // in turn one width and the other, until the log says the scene reloaded (an edit saved before
  // the watcher's first look is what it finds there, not a change), then the system closes the
  // window. A slow start-up (a sanitizer build on a busy machine) only takes more saves.
  const std::string saveEdit = "cp " + ShellQuote((top / "edited-").string()) + "\"$w\".json " +
                               ShellQuote((top / "saving.json").string()) + " && mv " +
                               ShellQuote((top / "saving.json").string()) + " " + ShellQuote(block.string());
  const std::string inside = "XDG_DATA_HOME=" + ShellQuote((top / "xdg").string()) +
                             " SDL_AUDIODRIVER=dummy " + ShellQuote(KB_APP_PATH) + " --dev --assets " +
                             ShellQuote(assets.string()) +
                             " & game=$!; w=7.5; i=0; while [ $i -lt 120 ]; do i=$((i+1)); sleep 0.5; "
                             "if [ $w = 7.5 ]; then w=7.25; else w=7.5; fi; " +
                             saveEdit + "; grep -q 'Reloaded scenes/game.json' " + ShellQuote(log.string()) +
                             " 2>/dev/null && break; done; sleep 0.5; kill -TERM $game; wait $game";
  const std::string command =
      "env -u ASAN_OPTIONS -u LSAN_OPTIONS xvfb-run -a -s '-screen 0 720x1280x24' sh -c " +
      ShellQuote(inside) + " > " + ShellQuote((top / "output.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadFile(top / "output.txt");
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  const std::string written = ReadFile(log);
  EXPECT_NE(written.find("Reloaded scenes/game.json"), std::string::npos) << written;
}

}  // namespace
