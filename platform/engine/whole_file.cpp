#include "platform/engine/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kb {

namespace {

namespace fs = std::filesystem;

std::string Failed(int error) {
  return std::strerror(error);
}

// Every byte, through short writes and interruptions; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return 0;
}

// Closes and reports the close's own failure (some file systems only say so then).
int CloseChecked(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

// A device or a pipe: written where it is. Opened without blocking, so a pipe nobody reads is
// refused rather than waited on.
std::string WriteInPlace(const fs::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failed(errno);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = WriteAll(fd, bytes);
  const int closed = CloseChecked(fd);
  if (!error) error = closed;
  return error ? Failed(error) : std::string();
}

}  // namespace

std::string WriteWholeFile(const fs::path& file, std::string_view bytes) {
  struct stat info {};
  fs::path target = file;
  mode_t mode = 0666;  // narrowed by the umask, as any new file is
  bool replacing = false;
  if (::stat(file.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return WriteInPlace(file, bytes);
    // Through a symbolic link: the file it leads to is replaced, not the link.
    std::error_code ec;
    if (fs::path real = fs::canonical(file, ec); !ec) target = real;
    mode = info.st_mode & 07777;
    replacing = true;
  }
  fs::path partial = target;
  partial += "." + std::to_string(::getpid()) + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return Failed(errno);
  // The file it replaces keeps its permissions.
  if (replacing) ::fchmod(fd, mode);
  int error = WriteAll(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  const int closed = CloseChecked(fd);
  if (!error) error = closed;
  if (!error && ::rename(partial.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(partial.c_str());
    return Failed(error);
  }
  return {};
}

}  // namespace kb
