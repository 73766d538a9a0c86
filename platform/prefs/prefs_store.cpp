#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/prefs.h"
#include "platform/prefs/prefs_file.h"
#include "platform/prefs/sqlite_db.h"

namespace kb {

namespace {

// What a stored value is when it is not a 32-bit integer; empty when it is one.
std::string NotAnInt(const prefs::Statement& get) {
  switch (get.ColumnType(0)) {
    case SQLITE_INTEGER: {
      const int64_t stored = get.ColumnInt(0);
      if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max()) return {};
      return std::to_string(stored) + ", outside the 32-bit range";
    }
    case SQLITE_FLOAT:
      return "a real number";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "a blob";
    default:
      return "no value";
  }
}

}  // namespace

// While the store is in memory it tries the file again at a later write: at once at the first,
// then after waits that double from the first to the longest, so a disk that stays full costs a
// few quick tries a minute, never one per write.
constexpr std::chrono::milliseconds kFirstRetryWait{1000};
constexpr std::chrono::milliseconds kLongestRetryWait{60000};

struct PrefsStore::Impl {
  std::filesystem::path file;
  prefs::Database db;
  bool persistent = false;  // false: in memory for this run (said once, at the switch)
  // In memory, holding what the file holds plus this run's changes: those may be written to the
  // file once it takes writes again (see prefs::OpenedFile::mayCatchUp).
  bool mayCatchUp = false;
  // The run's changes since the store went to memory, by key (none: deleted), to be written.
  std::map<std::string, std::optional<int>, std::less<>> unsaved;
  std::chrono::steady_clock::time_point nextRetry{};
  std::chrono::milliseconds retryWait{0};
  bool errorLogged = false;
  std::string fallbackWarning;                // said when the store went to memory; empty while on disk
  std::set<std::string, std::less<>> warned;  // topics already warned about
  CommitListener committed;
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

  // Runs a statement bound to `key` (and `value`). The first error of the run is logged with
  // what was asked; a store that fails once tends to fail on every call.
  int Run(prefs::Statement& statement, std::string_view action, std::string_view key) {
    statement.BindText(1, key);
    const int rc = statement.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !errorLogged) {
      errorLogged = true;
      Log::Error("Preferences file " + file.string() + ": cannot " + std::string(action) + " \"" +
                 std::string(key) + "\" (" + db.lastError() + "); further errors are not logged");
    }
    return rc;
  }

  int Write(std::string_view key, int value, bool logError) {
    set.BindInt(2, value);
    set.BindText(1, key);
    const int rc = logError ? Run(set, "write", key) : set.Step();
    set.Reset();
    return rc;
  }

  // Whether `key` already holds exactly `value` as a whole number (a real 7.5, text or a blob
  // is replaced by the write).
  bool Holds(std::string_view key, int value) {
    get.BindText(1, key);
    const bool same =
        get.Step() == SQLITE_ROW && get.ColumnType(0) == SQLITE_INTEGER && get.ColumnInt(0) == value;
    get.Reset();
    return same;
  }

  // The file stopped taking writes (made read-only, disk full, locked): the run goes on with a
  // copy in memory of what the file holds, so the game still reads back what it wrote.
  void MoveToMemory(std::string_view key) {
    const std::string why = db.lastError();
    prefs::Database memory = prefs::MemoryDatabase();
    for (prefs::Statement* s : {&get, &set, &has, &erase}) *s = prefs::Statement();
    mayCatchUp = prefs::CopyDatabase(db, memory);
    db = std::move(memory);
    persistent = false;
    unsaved.clear();
    retryWait = std::chrono::milliseconds(0);
    nextRetry = {};
    Prepare();
    fallbackWarning = "Preferences file " + file.string() + ": cannot write \"" + std::string(key) + "\" (" +
                      why + "); preferences are kept for this run only";
    Log::Warning(fallbackWarning);
  }

  void WarnOnce(std::string_view topic, const std::string& message) {
    if (warned.insert(std::string(topic)).second) Log::Warning(message);
  }

  // A change made while in memory; then, when the wait is over, one try to put every unsaved
  // change into the file in one transaction and go back to it. The write that has just failed
  // does not try again at once: the next one does.
  void Unsaved(std::string_view key, std::optional<int> value, bool mayRetry = true) {
    if (!mayCatchUp) return;
    unsaved.insert_or_assign(std::string(key), value);
    const auto now = std::chrono::steady_clock::now();
    if (!mayRetry || now < nextRetry) return;
    if (CatchUp()) return;
    retryWait = retryWait.count() == 0 ? kFirstRetryWait : std::min(retryWait * 2, kLongestRetryWait);
    nextRetry = now + retryWait;
  }

  bool CatchUp() {
    std::string why;
    prefs::Database onDisk = prefs::ReopenForWriting(file, why);
    if (!onDisk) return false;
    if (onDisk.Exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    prefs::Statement put(onDisk.get(),
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    prefs::Statement drop(onDisk.get(), "DELETE FROM prefs WHERE key = ?1");
    bool ok = put.prepareResult() == SQLITE_OK && drop.prepareResult() == SQLITE_OK;
    for (auto it = unsaved.begin(); ok && it != unsaved.end(); ++it) {
      prefs::Statement& s = it->second ? put : drop;
      s.BindText(1, it->first);
      if (it->second) s.BindInt(2, *it->second);
      ok = s.Step() == SQLITE_DONE;
      s.Reset();
    }
    put = prefs::Statement();
    drop = prefs::Statement();
    if (!ok || onDisk.Exec("COMMIT") != SQLITE_OK) {
      onDisk.Exec("ROLLBACK");
      return false;
    }
    for (prefs::Statement* s : {&get, &set, &has, &erase}) *s = prefs::Statement();
    const size_t saved = unsaved.size();
    db = std::move(onDisk);
    persistent = true;
    unsaved.clear();
    errorLogged = false;
    fallbackWarning.clear();
    Prepare();
    // A warning as the fall-back was: said where that was said, on the console too.
    Log::Warning("Preferences file " + file.string() + ": saving works again; the " + std::to_string(saved) +
                 (saved == 1 ? " value" : " values") + " changed meanwhile are saved");
    return true;
  }
};

PrefsStore::PrefsStore(const std::filesystem::path& dataDir) : _impl(std::make_unique<Impl>()) {
  _impl->file = dataDir.empty() ? std::filesystem::path() : dataDir / "prefs.sqlite";
  prefs::OpenedFile opened = prefs::OpenPrefsFile(_impl->file);
  _impl->db = std::move(opened.db);
  _impl->persistent = opened.persistent;
  _impl->mayCatchUp = opened.mayCatchUp && !_impl->file.empty();
  _impl->Prepare();
  if (!opened.warning.empty()) Log::Warning(opened.warning);
  if (!_impl->persistent) _impl->fallbackWarning = opened.warning;
}

PrefsStore::~PrefsStore() = default;

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  prefs::Statement& get = _impl->get;
  int result = defaultValue;
  // Only a whole number that fits counts; anything else someone wrote into the file reads as
  // the default, said once per key.
  if (_impl->Run(get, "read", key) == SQLITE_ROW) {
    if (const std::string what = NotAnInt(get); what.empty())
      result = static_cast<int>(get.ColumnInt(0));
    else
      _impl->WarnOnce(key, "Preferences file " + _impl->file.string() + ": \"" + std::string(key) +
                               "\" holds " + what + ", not a 32-bit integer; reading " +
                               std::to_string(defaultValue) + " instead");
  }
  get.Reset();
  return result;
}

void PrefsStore::SetInt(std::string_view key, int value) {
  // The game writes the same value again and again (a toggle shown, the level it is on): only
  // a change reaches the file.
  if (_impl->Holds(key, value)) return;
  const bool wasPersistent = _impl->persistent;
  int rc = _impl->Write(key, value, !wasPersistent);
  if (rc != SQLITE_DONE && wasPersistent) {
    _impl->MoveToMemory(key);
    rc = _impl->Write(key, value, true);
  }
  if (!_impl->persistent) _impl->Unsaved(key, value, !wasPersistent);
  if (rc == SQLITE_DONE && _impl->committed) _impl->committed(key, value);
}

bool PrefsStore::HasKey(std::string_view key) const {
  const bool found = _impl->Run(_impl->has, "look up", key) == SQLITE_ROW;
  _impl->has.Reset();
  return found;
}

void PrefsStore::DeleteKey(std::string_view key) {
  const bool had = !_impl->persistent && HasKey(key);
  const int rc = _impl->Run(_impl->erase, "delete", key);
  _impl->erase.Reset();
  if (had) _impl->Unsaved(key, std::nullopt);
  if (rc == SQLITE_DONE && _impl->committed) _impl->committed(key, std::nullopt);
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

void PrefsStore::WarnOnce(std::string_view topic, const std::string& message) {
  _impl->WarnOnce(topic, message);
}

void PrefsStore::SetCommitListener(CommitListener listener) {
  _impl->committed = std::move(listener);
}

bool PrefsStore::persistent() const {
  return _impl->persistent;
}

const std::string& PrefsStore::fallbackWarning() const {
  return _impl->fallbackWarning;
}

const std::filesystem::path& PrefsStore::filePath() const {
  return _impl->file;
}

}  // namespace kb
