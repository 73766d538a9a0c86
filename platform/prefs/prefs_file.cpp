#include "platform/prefs/prefs_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace kb::prefs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
// A second copy of the game holding the file briefly should not look like damage.
constexpr int kBusyTimeoutMs = 2000;

enum class Verdict { Ok, Damaged, Failed };

struct Probe {
  Verdict verdict = Verdict::Ok;
  std::string reason;
};

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Probe ProbeResult(int rc, const Database& db) {
  if (IsDamageCode(rc)) return {Verdict::Damaged, db.lastError()};
  return {Verdict::Failed, "cannot be read (" + db.lastError() + ")"};
}

// The page-level check; reads every page, which is cheap for a file of a few dozen rows.
Probe CheckIntegrity(const Database& db) {
  Statement check(db.get(), "PRAGMA quick_check");
  if (check.prepareResult() != SQLITE_OK) return ProbeResult(check.prepareResult(), db);
  const int rc = check.Step();
  if (rc != SQLITE_ROW) return ProbeResult(rc, db);
  std::string answer = check.ColumnText(0);
  if (answer == "ok") return {};
  // The report runs over several lines; the log line keeps it on one.
  std::replace(answer.begin(), answer.end(), '\n', ' ');
  if (answer.size() > 200) answer = answer.substr(0, 200) + "...";
  return {Verdict::Damaged, "integrity check failed: " + answer};
}

bool SameWord(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// Either the prefs table as we create it, or a database with nothing in it yet.
Probe CheckSchema(Database& db) {
  Statement columns(db.get(), "SELECT name, type, pk, \"notnull\" FROM pragma_table_info('prefs')");
  if (columns.prepareResult() != SQLITE_OK) return ProbeResult(columns.prepareResult(), db);
  int count = 0;
  bool layoutOk = true;
  int rc;
  while ((rc = columns.Step()) == SQLITE_ROW) {
    const std::string name = columns.ColumnText(0), type = columns.ColumnText(1);
    const bool pk = columns.ColumnInt(2) != 0, notNull = columns.ColumnInt(3) != 0;
    if (name == "key")
      layoutOk &= SameWord(type, "TEXT") && pk;
    else if (name == "value")
      layoutOk &= SameWord(type, "INTEGER") && notNull && !pk;
    else
      layoutOk = false;
    ++count;
  }
  if (rc != SQLITE_DONE) return ProbeResult(rc, db);
  if (count > 0) {
    if (layoutOk && count == 2) return {};
    return {Verdict::Damaged, "the prefs table has an unexpected layout"};
  }
  Statement anything(db.get(), "SELECT count(*) FROM sqlite_schema");
  if (anything.prepareResult() != SQLITE_OK) return ProbeResult(anything.prepareResult(), db);
  if ((rc = anything.Step()) != SQLITE_ROW) return ProbeResult(rc, db);
  if (anything.ColumnInt(0) != 0) return {Verdict::Damaged, "it holds other tables but no prefs table"};
  if ((rc = db.Exec(kCreateTable)) != SQLITE_OK) {
    if (IsDamageCode(rc)) return ProbeResult(rc, db);
    return {Verdict::Failed, "cannot be written (" + db.lastError() + ")"};
  }
  return {};
}

// Decided before SQLite sees the file: on opening, SQLite may play a journal lying next to it
// back into it, or delete that journal, and the damaged bytes must stay exactly as they are.
// A file that cannot be read is no evidence of damage: it stays where it is.
Probe CheckHeader(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return {};
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {Verdict::Failed, std::string("cannot be read (") + std::strerror(errno) + ")"};
  char header[16] = {};
  const ssize_t got = ::read(fd, header, sizeof header);
  const int readError = errno;
  ::close(fd);
  if (got < 0) return {Verdict::Failed, std::string("cannot be read (") + std::strerror(readError) + ")"};
  if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", sizeof header) != 0)
    return {Verdict::Damaged, "file is not a database"};
  return {};
}

Probe TryOpen(const fs::path& file, Database& out, int busyTimeoutMs = kBusyTimeoutMs) {
  // SQLite starts each page cache with room for 20 pages at once; a file of a few dozen rows
  // is one or two pages. Set before SQLite's first use (later, the call is refused, harmlessly).
  static const bool smallCache = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
  (void)smallCache;
  if (Probe header = CheckHeader(file); header.verdict != Verdict::Ok) return header;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  // Something SQLite cannot open at all (a folder, a file it may not read) is left alone.
  if (rc != SQLITE_OK) return {Verdict::Failed, "cannot be opened (" + db.lastError() + ")"};
  sqlite3_busy_timeout(db.get(), busyTimeoutMs);
  Probe probe = CheckIntegrity(db);
  if (probe.verdict == Verdict::Ok) probe = CheckSchema(db);
  if (probe.verdict == Verdict::Ok) out = std::move(db);
  return probe;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

// Moves the file and any journal SQLite left next to it: a stale journal would otherwise be
// played back into the fresh file that takes the old name.
bool MoveAside(const fs::path& file, fs::path& movedTo, std::string& error) {
  movedTo = DamagedFileName(file);
  std::error_code ec;
  fs::rename(file, movedTo, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    const fs::path from = WithSuffix(file, companion);
    if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, WithSuffix(movedTo, companion), ec);
  }
  return true;
}

// The saved values of a file that cannot be opened as usual because SQLite cannot make its
// shared-memory file next to it (a full disk): a connection in exclusive locking mode keeps that
// index in its own memory instead, and still sees every committed write. It only reads (a
// read-only connection cannot do without the shared memory).
bool ReadWithoutSharedMemory(const fs::path& file, Database& memory) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK || db.Exec("PRAGMA locking_mode=EXCLUSIVE") != SQLITE_OK) return false;
  if (CheckIntegrity(db).verdict != Verdict::Ok || CheckSchema(db).verdict != Verdict::Ok) return false;
  return CopyDatabase(db, memory);
}

OpenedFile InMemory(std::string warning) {
  OpenedFile opened;
  opened.db = MemoryDatabase();
  opened.warning = std::move(warning) + "; preferences are kept for this run only";
  return opened;
}

// Whether a write would reach the file: a read-only file, a folder where the journal cannot be
// made, a lock held by someone else. The trial row is rolled back.
bool CanWrite(Database& db, std::string& why) {
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    why = "the file is read-only";
    return false;
  }
  int rc = db.Exec("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) {
    rc = db.Exec("INSERT OR REPLACE INTO prefs(key, value) VALUES('', 0)");
    if (rc != SQLITE_OK) why = db.lastError();
    db.Exec("ROLLBACK");
  } else {
    why = db.lastError();
  }
  return rc == SQLITE_OK;
}

#ifdef __EMSCRIPTEN__
// In the browser the file lives in memory and the page saves the data folder to IndexedDB whole,
// file by file, after each commit. A write-ahead log would be saved again at every commit as it
// grows (hundreds of kilobytes within minutes of play, megabytes before a checkpoint), with its
// 64 KiB shared-memory index beside it; with a rollback journal the file itself, a few pages, is
// all there is between commits. A file an earlier visit kept with the log has the log played
// into it here, and the log's files go at the next save.
void ChooseJournal(Database& db) {
  db.Exec("PRAGMA journal_mode=DELETE");
}
#else
// The write-ahead log: a write appends to prefs.sqlite-wal and is not synced on its own, so it
// survives the game being killed at any moment; only a power cut can lose the last few writes
// (never the file: the log is checked frame by frame when it is played back). Checkpoints and
// the close sync as usual. Where the log cannot be used (a file system without shared memory),
// the file stays in rollback-journal mode with every write synced, as before.
void ChooseJournal(Database& db) {
  Statement mode(db.get(), "PRAGMA journal_mode=WAL");
  if (mode.prepareResult() != SQLITE_OK || mode.Step() != SQLITE_ROW || mode.ColumnText(0) != "wal") return;
  db.Exec("PRAGMA synchronous=NORMAL");
}
#endif

}  // namespace

Database ReopenForWriting(const fs::path& file, std::string& why) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    why = "cannot create its folder (" + ec.message() + ")";
    return {};
  }
  Database db;
  // A lock held elsewhere is a failure now, not a wait on the main thread.
  const Probe probe = TryOpen(file, db, 0);
  if (probe.verdict != Verdict::Ok) {
    why = probe.reason;
    return {};
  }
  if (!CanWrite(db, why)) return {};
  ChooseJournal(db);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  return db;
}

Database MemoryDatabase() {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  db.Exec(kCreateTable);
  return db;
}

bool CopyDatabase(Database& from, Database& to) {
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!backup) return false;
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  return rc == SQLITE_DONE;
}

fs::path DamagedFileName(const fs::path& file) {
  const fs::path base = WithSuffix(file, ".damaged-" + UtcStamp());
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = WithSuffix(base, "-" + std::to_string(n));
  return candidate;
}

OpenedFile OpenPrefsFile(const fs::path& file) {
  const std::string where = "Preferences file " + file.string();
  if (file.parent_path().empty()) return InMemory("No data folder for the preferences");
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    OpenedFile noFolder = InMemory(where + ": cannot create its folder (" + ec.message() + ")");
    noFolder.mayCatchUp = true;  // no folder, so no saved value to lose
    return noFolder;
  }

  OpenedFile opened;
  Probe probe = TryOpen(file, opened.db);
  if (probe.verdict == Verdict::Failed) {
    Database saved = MemoryDatabase();
    if (!ReadWithoutSharedMemory(file, saved))
      return InMemory(where + " " + probe.reason + "; it is left as it is");
    OpenedFile copy = InMemory(where + " " + probe.reason + "; its saved values are used");
    copy.db = std::move(saved);
    copy.mayCatchUp = true;
    return copy;
  }
  if (probe.verdict == Verdict::Ok) {
    std::string why;
    if (!CanWrite(opened.db, why)) {
      OpenedFile copy = InMemory(where + " cannot be written (" + why + "); its saved values are used");
      copy.mayCatchUp = CopyDatabase(opened.db, copy.db);
      return copy;
    }
    ChooseJournal(opened.db);
    opened.persistent = true;
    return opened;
  }

  fs::path movedTo;
  std::string error;
  const std::string damage = where + " is damaged (" + probe.reason + ")";
  if (!MoveAside(file, movedTo, error))
    return InMemory(damage + " and cannot be moved aside (" + error + ")");
  const std::string setAside = damage + "; moved it to " + movedTo.string();
  probe = TryOpen(file, opened.db);
  if (probe.verdict != Verdict::Ok) {
    OpenedFile fresh = InMemory(setAside + ", but a new file fails too (" + probe.reason + ")");
    fresh.mayCatchUp = probe.verdict == Verdict::Failed;  // the damaged one is aside: nothing saved is lost
    return fresh;
  }
  ChooseJournal(opened.db);
  opened.persistent = true;
  opened.warning = setAside + " and starting with defaults";
  return opened;
}

}  // namespace kb::prefs
