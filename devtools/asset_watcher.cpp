#include "devtools/asset_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace kb::devtools {

namespace {

// Deep enough for the assets folder's own nesting; a deeper one only costs a reallocation.
constexpr size_t kFolderDepth = 16;
constexpr size_t kPathRoom = 512;
constexpr size_t kListingBytes = 8192;

bool Same(unsigned type, uintmax_t size, int64_t written, const auto& seen) {
  return seen.type == type && seen.size == size && seen.written == written;
}

}  // namespace

AssetWatcher::AssetWatcher(const std::filesystem::path& root) : _root(root.string()) {
  if (_root.empty() || _root.back() != '/') _root += '/';
  _open.reserve(kFolderDepth);
  _path.reserve(kPathRoom);
  Changes();
  _first = false;
}

AssetWatcher::~AssetWatcher() {
  CloseFolders();
}

void AssetWatcher::CloseFolders() {
  for (const OpenFolder& folder : _open) ::close(folder.fd);
  _open.clear();
}

// Listed with getdents64 into a kept buffer rather than through opendir, whose buffer is made
// anew for every folder at every look.
bool AssetWatcher::Open(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (_buffers.size() <= _open.size()) _buffers.push_back(std::make_unique<char[]>(kListingBytes));
  _open.push_back({fd, _path.size(), 0, 0});
  return true;
}

const char* AssetWatcher::NextName(bool& failed) {
  OpenFolder& folder = _open.back();
  char* buffer = _buffers[_open.size() - 1].get();
  for (;;) {
    if (folder.at >= folder.filled) {
      const ssize_t got = getdents64(folder.fd, buffer, kListingBytes);
      if (got <= 0) {
        failed = got < 0;
        return nullptr;
      }
      folder.filled = static_cast<size_t>(got);
      folder.at = 0;
    }
    const auto* entry = reinterpret_cast<const dirent64*>(buffer + folder.at);
    folder.at += entry->d_reclen;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return entry->d_name;
  }
}

void AssetWatcher::Note(std::string_view name, unsigned type, uintmax_t size, int64_t written) {
  const auto found = _seen.find(name);
  if (found == _seen.end()) {
    _seen.emplace(std::string(name), Seen{written, size, type, _look});
    if (!_first) _changes.emplace_back(name);
    return;
  }
  if (!Same(type, size, written, found->second)) _changes.emplace_back(name);
  found->second = Seen{written, size, type, _look};
}

bool AssetWatcher::Walk(size_t entries) {
  if (!_walking) {
    _walking = true;
    ++_look;
    _path = _root;
    if (!Open(_root.c_str())) return true;  // no folder (gone for a moment): everything in it has gone
  }
  while (entries > 0 && !_open.empty()) {
    bool failed = false;
    const char* name = NextName(failed);
    if (!name) {
      if (failed) {
        // The folder broke off in the middle of the walk: this look starts again rather than
        // report what it did not get to as removed.
        CloseFolders();
        _walking = false;
        return false;
      }
      ::close(_open.back().fd);
      _open.pop_back();
      continue;
    }
    --entries;
    _path.resize(_open.back().pathLength);
    _path += name;
    // The entry itself: a link is one entry, whatever it points at (the loader judges where).
    struct stat status {};
    if (lstat(_path.c_str(), &status) != 0) continue;  // gone since the listing: removed
    if (S_ISDIR(status.st_mode)) {
      const size_t length = _path.size();
      _path += '/';
      if (!Open(_path.c_str())) _path.resize(length);
      continue;
    }
    const bool regular = S_ISREG(status.st_mode);
    Note(std::string_view(_path).substr(_root.size()), status.st_mode & S_IFMT,
         regular ? static_cast<uintmax_t>(status.st_size) : 0,
         regular ? static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec : 0);
  }
  return _open.empty();
}

void AssetWatcher::Finish(std::vector<std::string>& changed) {
  for (auto it = _seen.begin(); it != _seen.end();) {
    if (it->second.look == _look) {
      ++it;
      continue;
    }
    if (!_first) _changes.push_back(it->first);
    it = _seen.erase(it);
  }
  std::sort(_changes.begin(), _changes.end());
  changed.clear();
  changed.swap(_changes);
  _walking = false;
}

bool AssetWatcher::Step(size_t entries, std::vector<std::string>& changed) {
  if (!Walk(entries)) return false;
  Finish(changed);
  return true;
}

std::vector<std::string> AssetWatcher::Changes() {
  // A folder that keeps breaking off is left for a later look.
  constexpr int kTries = 3;
  std::vector<std::string> changed;
  for (int tries = 0; tries < kTries; ++tries)
    if (Walk(std::numeric_limits<size_t>::max())) {
      Finish(changed);
      break;
    }
  return changed;
}

}  // namespace kb::devtools
