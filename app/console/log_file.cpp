#include "app/console/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace kb::app {

namespace fs = std::filesystem;

namespace {

// "2027-01-02 22:49:40.123 " in local time.
void AppendTime(std::string& out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  out.append(text, n);
  std::snprintf(text, sizeof text, ".%03ld ", now.tv_nsec / 1000000);
  out += text;
}

}  // namespace

fs::path LogFilePath(const fs::path& dataDir) {
  return dataDir / "logs" / "kickback.log";
}

LogFile::LogFile(fs::path path, Warn warn) : LogFile(std::move(path), std::move(warn), Limits{}) {}

LogFile::LogFile(fs::path path, Warn warn, Limits limits)
    : _path(std::move(path)), _warn(std::move(warn)), _limits(limits) {
  Open();
}

LogFile::~LogFile() {
  if (_fd >= 0) close(_fd);
}

bool LogFile::Open() {
  std::error_code ec;
  fs::create_directories(_path.parent_path(), ec);
  if (ec) {
    Fail(ec.message());
    return false;
  }
  _fd = open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (_fd < 0) {
    Fail(std::strerror(errno));
    return false;
  }
  return true;
}

// Another process sharing the file may have moved it aside already: then this one follows it
// to the new file instead of moving that one aside too.
void LogFile::MakeRoomFor(size_t bytes) {
  struct stat open {};
  struct stat named {};
  if (fstat(_fd, &open) != 0) return;
  if (stat(_path.c_str(), &named) != 0 || named.st_ino != open.st_ino || named.st_dev != open.st_dev) {
    close(_fd);
    _fd = -1;
    if (!Open() || fstat(_fd, &open) != 0) return;
  }
  const auto size = static_cast<std::uintmax_t>(open.st_size);
  if (size == 0 || size + bytes <= _limits.fileBytes) return;
  fs::path older = _path;
  older += ".1";
  if (std::rename(_path.c_str(), older.c_str()) != 0) {
    Fail(std::string("cannot make room: ") + std::strerror(errno));
    return;
  }
  close(_fd);
  _fd = -1;
  Open();
}

void LogFile::Write(LogLevel level, std::string_view message) {
  if (_fd < 0) return;
  _line.clear();
  AppendTime(_line);
  _line += LogLevelName(level);
  _line += ": ";
  if (message.size() > _limits.lineBytes) {
    _line.append(message.substr(0, _limits.lineBytes));
    _line += "... (" + std::to_string(message.size() - _limits.lineBytes) + " more bytes cut)";
  } else {
    _line.append(message);
  }
  _line += '\n';
  MakeRoomFor(_line.size());
  if (_fd < 0) return;
  struct stat before {};
  const bool known = fstat(_fd, &before) == 0;
  const ssize_t written = write(_fd, _line.data(), _line.size());
  if (written == static_cast<ssize_t>(_line.size())) return;
  const int error = written < 0 ? errno : ENOSPC;
  // Half a line would be read as a whole one: take it back while it is still the last thing in
  // the file.
  struct stat after {};
  if (written > 0 && known && fstat(_fd, &after) == 0 && after.st_size == before.st_size + written)
    if (ftruncate(_fd, before.st_size) != 0) {
      // The part stays; the warning below still tells the file is unusable.
    }
  Fail(std::strerror(error));
}

void LogFile::Fail(const std::string& why) {
  if (_fd >= 0) close(_fd);
  _fd = -1;
  if (_warn)
    _warn("the log file " + _path.string() + " cannot be written (" + why + "); the run goes on without it");
  _warn = nullptr;
}

}  // namespace kb::app
