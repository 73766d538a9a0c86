#include <limits>
#include <string>
#include <utility>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/prefs.h"
#include "platform/prefs/prefs_file.h"
#include "platform/prefs/sqlite_db.h"

namespace kb {

struct PrefsStore::Impl {
  std::filesystem::path file;
  prefs::Database db;
  prefs::Statement get, set, has, erase;

  void Prepare() {
    get = prefs::Statement(db.get(), "SELECT value FROM prefs WHERE key = ?1");
    // Outside a transaction each statement commits on its own: a write is on disk when it returns.
    set = prefs::Statement(db.get(),
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    has = prefs::Statement(db.get(), "SELECT 1 FROM prefs WHERE key = ?1");
    erase = prefs::Statement(db.get(), "DELETE FROM prefs WHERE key = ?1");
  }

  // Runs a statement bound to `key` (and `value`); an error is logged with what was asked.
  int Run(prefs::Statement& statement, std::string_view action, std::string_view key) {
    statement.BindText(1, key);
    const int rc = statement.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      Log::Error("Preferences file " + file.string() + ": cannot " + std::string(action) + " \"" +
                 std::string(key) + "\" (" + db.lastError() + ")");
    return rc;
  }
};

PrefsStore::PrefsStore(const std::filesystem::path& dataDir) : _impl(std::make_unique<Impl>()) {
  _impl->file = dataDir.empty() ? std::filesystem::path() : dataDir / "prefs.sqlite";
  prefs::OpenedFile opened = prefs::OpenPrefsFile(_impl->file);
  _impl->db = std::move(opened.db);
  _impl->Prepare();
  if (!opened.warning.empty()) Log::Warning(opened.warning);
}

PrefsStore::~PrefsStore() = default;

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  prefs::Statement& get = _impl->get;
  int result = defaultValue;
  // Only a whole number that fits counts; anything else someone wrote into the file reads as absent.
  if (_impl->Run(get, "read", key) == SQLITE_ROW && get.ColumnType(0) == SQLITE_INTEGER) {
    const int64_t stored = get.ColumnInt(0);
    if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max())
      result = static_cast<int>(stored);
  }
  get.Reset();
  return result;
}

void PrefsStore::SetInt(std::string_view key, int value) {
  _impl->set.BindInt(2, value);
  _impl->Run(_impl->set, "write", key);
  _impl->set.Reset();
}

bool PrefsStore::HasKey(std::string_view key) const {
  const bool found = _impl->Run(_impl->has, "look up", key) == SQLITE_ROW;
  _impl->has.Reset();
  return found;
}

void PrefsStore::DeleteKey(std::string_view key) {
  _impl->Run(_impl->erase, "delete", key);
  _impl->erase.Reset();
}

std::vector<std::pair<std::string, int>> PrefsStore::Entries() const {
  std::vector<std::pair<std::string, int>> entries;
  prefs::Statement all(_impl->db.get(), "SELECT key, value FROM prefs ORDER BY key");
  if (all.prepareResult() != SQLITE_OK) {
    Log::Error("Preferences file " + _impl->file.string() + ": cannot list the keys (" +
               _impl->db.lastError() + ")");
    return entries;
  }
  int rc;
  while ((rc = all.Step()) == SQLITE_ROW) {
    if (all.ColumnType(1) != SQLITE_INTEGER) continue;
    const int64_t stored = all.ColumnInt(1);
    if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max()) continue;
    entries.emplace_back(all.ColumnText(0), static_cast<int>(stored));
  }
  if (rc != SQLITE_DONE)
    Log::Error("Preferences file " + _impl->file.string() + ": cannot list the keys (" +
               _impl->db.lastError() + ")");
  return entries;
}

const std::filesystem::path& PrefsStore::filePath() const {
  return _impl->file;
}

}  // namespace kb
