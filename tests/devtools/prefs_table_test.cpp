// The inspector's preference table writes as the game writes: through the game's store on a real
// SQLite file, read back by the game's own code, kept across a restart; a text that is no number
// writes nothing, and a write the file refuses says what the store said.
#include "devtools/prefs_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_session.h"
#include "game/Prefs.h"
#include "platform/engine/engine_core.h"
#include "platform/prefs.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

// The table and AddOns::Prefs are never handed the session, so a test must have one running before
// it uses either. Each test checks `_session->ok()` first, because the constructor cannot assert.
class PrefsTableTest : public ::testing::Test {
 protected:
  PrefsTableTest() { Start(); }

  // Serves both as first start and as restart. The data directory is the same each time, so what a
  // second session knows of the first one's writes comes from the files there.
  void Start() {
    // The old session must be gone before the next is built. With the assignment alone,
    // make_unique would build the new session while the old one still ran on the same data
    // directory.
    _session.reset();
    _session = std::make_unique<app::HeadlessSession>(app::SessionOptions{KB_ASSETS_DIR, data(), 7u, ""});
  }
  fs::path data() const { return _top / "data"; }
  // The HUD's level label after the scene has loaded and laid itself out.
  std::string LevelLabel() {
    // Half a second of game time. A failed step comes back as the label's text, so the caller's
    // comparison fails with the reason printed.
    for (int i = 0; i < 30; ++i)
      if (!_session->Step(kFrame)) return "the game stopped: " + _session->error();
    return UIManager::Instance ? UIManager::Instance->levelCountText->text : "no HUD";
  }
  int RowValue(const devtools::PrefsTable& table, const std::string& key) {
    const auto& rows = table.rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.key == key; });
    // -999 stands for a missing row. The tests expect 4, -12, 0 and 31, so a key that is not
    // listed cannot pass for a stored value.
    return row == rows.end() ? -999 : row->value;
  }

  // Declared before the session and so destroyed after it: the session shuts down while its data
  // directory still exists.
  TempDir _top{"kickback-prefs-table"};
  std::unique_ptr<app::HeadlessSession> _session;
};

TEST_F(PrefsTableTest, AWriteIsWhatTheGameReadsAndOutlivesARestart) {
  ASSERT_TRUE(_session->ok()) << _session->error();
  devtools::PrefsTable table;
  table.Refresh();
  const devtools::PrefsWrite level = table.Write(AddOns::Prefs::UserLevelKey, "4");
  EXPECT_TRUE(level.written);
  EXPECT_EQ(level.message, "");
  // There is no Refresh between the write and this check: Write itself has to bring the rows up to
  // date.
  EXPECT_EQ(RowValue(table, "UserLevel"), 4) << "the table shows the store as it is now";
  EXPECT_TRUE(table.Write("TutorialNode", "-12").written) << "a key the store did not hold yet";

  EXPECT_EQ(AddOns::Prefs::UserLev(), 4);
  ASSERT_TRUE(_session->engine().LoadSceneNow(0).ok());
  EXPECT_EQ(LevelLabel(), "Level: 4") << "the HUD of the next load reads it";

  Start();
  ASSERT_TRUE(_session->ok()) << _session->error();
  EXPECT_EQ(LevelLabel(), "Level: 4") << "after a restart";
  // The same table outlives the restart and still holds the rows of the first session, so it must
  // be refreshed before its values say anything about the second.
  table.Refresh();
  EXPECT_EQ(RowValue(table, "UserLevel"), 4);
  EXPECT_EQ(RowValue(table, "TutorialNode"), -12);
}

TEST_F(PrefsTableTest, ATextThatIsNoWholeNumberWritesNothing) {
  ASSERT_TRUE(_session->ok()) << _session->error();
  devtools::PrefsTable table;
  table.Refresh();
  const std::vector<devtools::PrefsRow> before = table.rows();
  const std::string range = "expected a whole number from -2147483648 to 2147483647, got ";
  // The whole text must be a plain decimal int. std::stoi would take "+3", " 4" and the leading
  // part of "1.5", "4 " or "1e3", so it is not enough by itself. The last two texts lie one past
  // each end of the range.
  for (const char* text : {"", "abc", "1.5", "+3", " 4", "4 ", "0x10", "1e3", "2147483648", "-2147483649"}) {
    SCOPED_TRACE(text);
    const devtools::PrefsWrite write = table.Write("UserLevel", text);
    EXPECT_FALSE(write.written);
    EXPECT_EQ(write.message, "UserLevel: " + range + "\"" + text + "\"");
  }
  EXPECT_EQ(table.Write("", "3").message, "a key cannot be empty");
  // Reads the store again, so a refused text that had still reached it would show up here rather
  // than stay hidden behind the old rows.
  table.Refresh();
  ASSERT_EQ(table.rows().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(table.rows()[i].key, before[i].key);
    EXPECT_EQ(table.rows()[i].value, before[i].value);
  }
}

TEST_F(PrefsTableTest, CashIsWrittenAsTheGameWritesIt) {
  ASSERT_TRUE(_session->ok()) << _session->error();
  devtools::PrefsTable table;
  const devtools::PrefsWrite write = table.Write(AddOns::Prefs::UserCashKey, "-5");
  EXPECT_TRUE(write.written);
  // A message does not mean failure: the write happened, but the value kept differs from the one
  // typed. Here -5 becomes 0, and both the game and the table must show 0.
  EXPECT_EQ(write.message, "UserCash: the game stores 0 for -5");
  EXPECT_EQ(AddOns::Prefs::UserCash(), 0);
  EXPECT_EQ(RowValue(table, "UserCash"), 0);
}

TEST_F(PrefsTableTest, AWriteTheFileRefusesShowsTheStoresMessageAndTheRunKeepsIt) {
  ASSERT_TRUE(_session->ok()) << _session->error();
  devtools::PrefsTable table;
  // Commits 10 while the file is still free, so that the end of the test can tell the file's value
  // from the 31 held in memory.
  ASSERT_TRUE(table.Write("UserCash", "10").written);
  ASSERT_EQ(devtools::PrefsTable::StoreWarning(), "");
  // Another program takes the file's write lock and keeps it.
  const fs::path file = data() / "prefs.sqlite";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
  // Nothing is changed under it, so the ROLLBACK only releases the lock.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  const devtools::PrefsWrite write = table.Write("UserCash", "31");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  const std::string said = "Preferences file " + file.string() +
                           ": cannot write \"UserCash\" (database is locked); preferences are kept for "
                           "this run only";
  // `written` is true because the running game has the new value. That the file lacks it is told
  // only by the message, with its "not saved: " prefix.
  EXPECT_TRUE(write.written);
  EXPECT_EQ(write.message, "not saved: " + said);
  EXPECT_EQ(devtools::PrefsTable::StoreWarning(), said) << "while the store stays in memory";
  ASSERT_EQ(log.lines(LogLevel::Warning).size(), 1u) << log.Dump();
  EXPECT_EQ(log.lines(LogLevel::Warning)[0].text, said) << "the store's one warning";
  EXPECT_EQ(AddOns::Prefs::UserCash(), 31) << "the run reads back what it wrote";
  EXPECT_EQ(RowValue(table, "UserCash"), 31);
  // A second store opened on the same directory reads the file itself, not the memory of the
  // running session, hence 10 and not 31.
  EXPECT_EQ(PrefsStore(data()).GetInt("UserCash"), 10) << "the file holds its last commit";
}

}  // namespace
}  // namespace kb::test
