// The saved player values on a real preference store in a fresh data folder.
#include "game/Prefs.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/prefs.h"
#include "support/dev_log_capture.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

using AddOns::Prefs;

// Sends player values through Prefs and looks at the raw integers in the preference store behind
// it, and the other way round, so both the key names and the stored form are pinned. Members are
// built in declaration order, so the headless game exists before the log capture starts and before
// the reference to the store is taken.
class PrefsTest : public ::testing::Test {
 protected:
  HeadlessGame game;
  DevLogCapture devLog;
  PrefsStore& store = PrefsStore::Instance();
};

TEST_F(PrefsTest, ANewInstallationReadsTheDefaults) {
  EXPECT_EQ(Prefs::UserLev(), 1);
  EXPECT_EQ(Prefs::UserCash(), 0);
  EXPECT_TRUE(Prefs::SoundsToggle());
  EXPECT_TRUE(Prefs::MusicToggle());
  EXPECT_TRUE(Prefs::HapticsToggle());
  EXPECT_EQ(Prefs::TutNode(), 0);
  EXPECT_EQ(Prefs::InstallDay(), 0);
  // Checked after the getters have run, since a getter that wrote its default back would have
  // created the key.
  EXPECT_FALSE(store.HasKey("UserLevel")) << "reading stores nothing";
}

TEST_F(PrefsTest, EachValueLivesUnderItsOwnKey) {
  struct Case {
    const char* key;
    std::function<void()> write;
    int stored;
  };
  const Case cases[] = {
      {"UserLevel", [] { Prefs::SetUserLev(7); }, 7},
      {"UserCash", [] { Prefs::SetUserCash(250); }, 250},
      {"SoundToggle", [] { Prefs::SetSoundsToggle(false); }, 0},
      {"MusicToggle", [] { Prefs::SetMusicToggle(false); }, 0},
      {"HapticsToggle", [] { Prefs::SetHapticsToggle(false); }, 0},
      {"TutorialNode", [] { Prefs::SetTutNode(3); }, 3},
      {"InstallDay", [] { Prefs::SetInstallDay(200); }, 200},
  };
  for (const Case& c : cases) {
    c.write();
    EXPECT_TRUE(store.HasKey(c.key)) << c.key;
    // The fallback of -1 is no stored value in the table, so a missing key cannot pass for a
    // stored 0.
    EXPECT_EQ(store.GetInt(c.key, -1), c.stored) << c.key;
  }
  EXPECT_EQ(Prefs::UserLev(), 7);
  EXPECT_EQ(Prefs::UserCash(), 250);
  EXPECT_FALSE(Prefs::SoundsToggle());
  EXPECT_EQ(Prefs::TutNode(), 3);
}

TEST_F(PrefsTest, NegativeCashIsLoggedAndStoredAsZero) {
  Prefs::SetUserCash(40);
  // The 40 before it matters: if the negative write were merely dropped, the store would still
  // hold 40 and not 0.
  Prefs::SetUserCash(-5);
  EXPECT_EQ(store.GetInt("UserCash", -1), 0);
  EXPECT_EQ(devLog.CountContaining("UserCash unexpectedly negative"), 1);
  devLog.Clear();
  Prefs::SetUserCash(0);
  EXPECT_EQ(store.GetInt("UserCash", -1), 0);
  EXPECT_TRUE(devLog.lines().empty()) << devLog.Dump();
}

TEST_F(PrefsTest, AToggleIsOnOnlyWhenItsStoredNumberIsOne) {
  // Written straight to the store because the setter takes a bool; 2 shows that the getter
  // compares with 1 and does not test for non-zero.
  store.SetInt("SoundToggle", 2);
  EXPECT_FALSE(Prefs::SoundsToggle());
  store.SetInt("SoundToggle", 1);
  EXPECT_TRUE(Prefs::SoundsToggle());
  Prefs::SetSoundsToggle(false);
  EXPECT_EQ(store.GetInt("SoundToggle", -1), 0);
  Prefs::SetSoundsToggle(true);
  EXPECT_EQ(store.GetInt("SoundToggle", -1), 1);
}

}  // namespace
}  // namespace kb::test
