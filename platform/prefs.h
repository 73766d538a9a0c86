#pragma once
// The persistent preference store: integers by key, in SQLite in the player's data folder
// (<data folder>/prefs.sqlite, table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)).
// Every Set that changes a value is committed at once, through SQLite's write-ahead log: it
// survives the game crashing or being killed right after; a power cut may lose the last few
// writes, never the file. Setting the value a key already holds writes nothing. A damaged
// file is moved aside (renamed with a time stamp), one engine warning is logged and the store
// starts empty. A file that cannot be opened, read or written stays as it is and the store
// lives in memory for the run (with the saved values when they could be read), said in one
// warning. While in memory with the saved values (a lock, a full disk, a read-only folder), a
// later change tries the file again (at once, then after waits doubling from 1 s to a minute):
// once it takes writes, every change of the run goes into it in one transaction, the store is
// back on disk and one line says so. A file whose values could not be read is never written
// over with the run's. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb {

class PrefsStore {
 public:
  // The store of the current engine's data folder, opened on first use.
  static PrefsStore& Instance();
  // Closes the open store (the engine does this when it shuts down).
  static void CloseInstance();

  explicit PrefsStore(const std::filesystem::path& dataDir);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Every stored key with its value, in key order (what a replay records as the launch state).
  // Values that are not whole numbers of 32 bits read as absent, as GetInt reads them.
  std::vector<std::pair<std::string, int>> Entries() const;

  // Logs `message` as an engine warning the first time `topic` comes up while this store is
  // open: a bad stored value is told once per run, not at every read.
  void WarnOnce(std::string_view topic, const std::string& message);
  // Told of every change once it is committed: the key and its new value, or no value for a
  // deleted key (a test or a tool watching what reaches the store). An empty function: none.
  using CommitListener = std::function<void(std::string_view key, std::optional<int> value)>;
  void SetCommitListener(CommitListener listener);

  // false: the values live in memory and are gone at exit.
  bool persistent() const;
  // While the values live in memory: the warning that said why (a tool shows it beside a write
  // that was not saved); empty while the store is on disk.
  const std::string& fallbackWarning() const;

  const std::filesystem::path& filePath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace kb
