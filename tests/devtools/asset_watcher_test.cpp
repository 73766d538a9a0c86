// The assets folder looked at a few entries a frame finds what a whole look finds: files made,
// changed and removed, once each, and nothing when nothing changed.
#include "devtools/asset_watcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

// Steps of `entries` until a look ends; the changes it found, and how many steps it took.
std::vector<std::string> StepThrough(devtools::AssetWatcher& watcher, size_t entries, int& steps) {
  std::vector<std::string> changed;
  for (steps = 1; !watcher.Step(entries, changed); ++steps) {
  }
  return changed;
}

TEST(AssetWatcher, ALookTakenAFewEntriesAtATimeFindsEachChangeOnce) {
  TempDir top{"kickback-asset-watcher"};
  fs::create_directories(top / "templates/blocks");
  fs::create_directories(top / "scenes");
  for (int i = 0; i < 8; ++i) WriteFile(top / "templates/blocks" / ("b" + std::to_string(i) + ".json"), "{}");
  WriteFile(top / "scenes/game.json", "{}");
  devtools::AssetWatcher watcher(top.path());

  int steps = 0;
  EXPECT_EQ(StepThrough(watcher, 3, steps), std::vector<std::string>{}) << "nothing changed";
  EXPECT_GE(steps, 4) << "11 entries, 3 a step";

  WriteFile(top / "templates/blocks/b2.json", "{\"size\": 7}");
  fs::remove(top / "templates/blocks/b5.json");
  WriteFile(top / "scenes/extra.json", "{}");
  EXPECT_EQ(StepThrough(watcher, 3, steps),
            (std::vector<std::string>{"scenes/extra.json", "templates/blocks/b2.json",
                                      "templates/blocks/b5.json"}));
  EXPECT_EQ(StepThrough(watcher, 3, steps), std::vector<std::string>{}) << "told once";
  EXPECT_EQ(watcher.Changes(), std::vector<std::string>{}) << "a whole look agrees";
}

}  // namespace
}  // namespace kb::test
