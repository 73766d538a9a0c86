// The store the game uses belongs to the running engine: its data folder, closed with it.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

// Saves at the very end of the game, as progress and session counters do.
class SavesOnQuit : public Component {
  KB_COMPONENT(SavesOnQuit)

 protected:
  void OnApplicationQuit() override { PrefsStore::Instance().SetInt("SavedOnQuit", 1); }
  void OnDestroy() override { PrefsStore::Instance().SetInt("SavedOnDestroy", 2); }
};

KB_REGISTER(SavesOnQuit, s) {}

TEST(PrefsInstance, LivesInTheEnginesDataFolderAndSurvivesARestart) {
  test::TempDir data;
  {
    test::HeadlessGame game({.dataDir = data.path()});
    PrefsStore::Instance().SetInt("UserLevel", 12);
    EXPECT_EQ(PrefsStore::Instance().filePath(), data / "prefs.sqlite");
    GameObject::Create("Saver").AddComponent<SavesOnQuit>();
    game.StepFrames(1);
  }
  test::HeadlessGame restarted({.dataDir = data.path()});
  EXPECT_EQ(PrefsStore::Instance().GetInt("UserLevel", 1), 12);
  EXPECT_EQ(PrefsStore::Instance().GetInt("SavedOnQuit"), 1);
  EXPECT_EQ(PrefsStore::Instance().GetInt("SavedOnDestroy"), 2);
  EXPECT_TRUE(restarted.log().lines().empty()) << restarted.log().Dump();
}

TEST(PrefsInstance, ANewEngineOnAnotherFolderGetsItsOwnStore) {
  {
    test::HeadlessGame first;
    PrefsStore::Instance().SetInt("UserCash", 500);
    first.Quit();
    PrefsStore::Instance();  // used after the quit: nothing closes it any more
  }
  test::HeadlessGame second;
  EXPECT_EQ(PrefsStore::Instance().filePath(), second.dataDir() / "prefs.sqlite");
  EXPECT_FALSE(PrefsStore::Instance().HasKey("UserCash"));
}

}  // namespace
}  // namespace kb
