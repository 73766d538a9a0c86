#pragma once
// The run's log file (<data>/logs/kickback.log): every engine log line with its time and level.
//
// Bounded: when the next line would take the file past its size, it becomes kickback.log.1
// (replacing the one before) and a new file starts, so the two never hold more than twice the
// size. Whole lines only: each line goes out in one append (several processes may share the
// file, as side-by-side level checks do), and a line that did not fit is taken back. A file
// that cannot be made or written (a full disk) is told once and left alone for the rest of the
// run; it never stops the run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/log.h"

namespace kb::app {

class LogFile {
 public:
  struct Limits {
    std::uintmax_t fileBytes = 1 << 20;
    std::size_t lineBytes = 16 << 10;  // a longer message is cut
  };
  // Told once, in a full sentence, when the file cannot be used.
  using Warn = std::function<void(const std::string&)>;

  LogFile(std::filesystem::path path, Warn warn);
  LogFile(std::filesystem::path path, Warn warn, Limits limits);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void Write(LogLevel level, std::string_view message);
  // False once the file has failed.
  bool usable() const { return _fd >= 0; }
  const std::filesystem::path& path() const { return _path; }

 private:
  bool Open();
  void MakeRoomFor(std::size_t bytes);
  void Fail(const std::string& why);

  std::filesystem::path _path;
  Warn _warn;
  Limits _limits;
  int _fd = -1;
  std::string _line;  // reused
};

// Where the log of a run on `dataDir` goes.
std::filesystem::path LogFilePath(const std::filesystem::path& dataDir);

}  // namespace kb::app
