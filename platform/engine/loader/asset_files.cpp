/*
 * Turns an authored path into one checked against the assets root, and reads a whole file under a
 * size limit. Locate judges the text of the path first and the file system second; the AssetPath
 * it fills is what Read hands on to ReadBoundedFile, which opens the file and checks its kind and
 * size. Refusals come back as false or an empty optional with `reason` set, and success leaves
 * `reason` untouched.
 */
#include "platform/engine/loader/asset_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace kb::loader {

namespace fs = std::filesystem;

namespace {

// Compares whole components, so /x/assets2/a is not under /x/assets; the root itself counts as
// under.
bool IsUnder(const fs::path& path, const fs::path& root) {
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

// PATH_MAX counts the terminating null and NAME_MAX does not, hence >= here and > below.
bool TooLong(const fs::path& path) {
  if (path.native().size() >= PATH_MAX) return true;
  for (const fs::path& part : path)
    if (part.native().size() > NAME_MAX) return true;
  return false;
}

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  // Takes ownership of `fd`; a failed open's -1 is accepted and not closed.
  explicit FileDescriptor(int fd) : _fd(fd) {}
  ~FileDescriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return _fd; }

 private:
  int _fd;
};

std::string CannotRead(int error) {
  return std::string("cannot be read (") + std::strerror(error) + ")";
}

const std::string kTooLarge =
    "file too large (more than " + std::to_string(kMaxAssetFileBytes >> 20) + " MiB)";

}  // namespace

AssetFiles::AssetFiles(fs::path root) : _root(root.empty() ? fs::path(".") : std::move(root)) {
  std::error_code ec;
  _canonicalRoot = fs::weakly_canonical(_root, ec);
  // Fallback without resolving links, so that the root is still absolute and normal.
  if (ec) _canonicalRoot = fs::absolute(_root).lexically_normal();
}

bool AssetFiles::Locate(const std::string& assetPath, AssetPath& out, std::string& reason) const {
  if (assetPath.empty()) {
    reason = "empty path";
    return false;
  }
  const fs::path given(assetPath);
  const fs::path normal = given.lexically_normal();
  // Normalising leaves ".." only at the front: "a/../b" becomes "b" and passes, "a/../../b"
  // becomes "../b" and is refused. The empty test must precede the dereference.
  if (given.has_root_path() || normal.empty() || *normal.begin() == "..") {
    reason = "path leaves assets/";
    return false;
  }
  const fs::path full = _root / normal;
  if (TooLong(given) || TooLong(full)) {
    reason = "name too long";
    return false;
  }
  std::error_code ec;
  // Accepts a path whose tail does not exist, so a missing file passes here and is reported by
  // Read.
  const fs::path real = fs::weakly_canonical(full, ec);
  if (ec == std::errc::filename_too_long) {
    reason = "name too long";
    return false;
  }
  // A symbolic link inside assets/ may not lead out of it.
  if (ec || !IsUnder(real, _canonicalRoot)) {
    reason = "path leaves assets/";
    return false;
  }
  out.relative = normal.generic_string();
  out.display = "assets/" + out.relative;
  out.full = full;
  return true;
}

std::optional<std::string> AssetFiles::Read(const AssetPath& path, std::string& reason) const {
  return ReadBoundedFile(path.full, reason);
}

std::optional<std::string> ReadBoundedFile(const fs::path& file, std::string& reason) {
  // Non-blocking, so a pipe standing in for a file is refused instead of waited on.
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    // ReadOrRaise in the asset database compares against the exact text "file not found".
    reason = errno == ENOENT || errno == ENOTDIR ? "file not found" : CannotRead(errno);
    return std::nullopt;
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer describes the very file being read.
  if (::fstat(fd.get(), &info) != 0) {
    reason = CannotRead(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxAssetFileBytes) {
    reason = kTooLarge;
    return std::nullopt;
  }
  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = CannotRead(errno);
      return std::nullopt;
    }
    // End of file ends the loop, not st_size, so a file that shrinks meanwhile yields a shorter
    // text.
    if (got == 0) break;
    // The file may grow while it is read.
    if (text.size() + static_cast<size_t>(got) > kMaxAssetFileBytes) {
      reason = kTooLarge;
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace kb::loader
