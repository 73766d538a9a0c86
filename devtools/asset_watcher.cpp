#include "devtools/asset_watcher.h"

#include <sys/stat.h>

#include <limits>
#include <system_error>
#include <utility>

namespace kb::devtools {

namespace fs = std::filesystem;

AssetWatcher::AssetWatcher(fs::path root) : _root(std::move(root)) {
  Changes();
}

bool AssetWatcher::Walk(size_t entries) {
  std::error_code error;
  if (!_walk) {
    _walk.emplace(_root, fs::directory_options::skip_permission_denied, error);
    if (error) return true;  // no folder (gone for a moment): everything in it has gone
  }
  fs::recursive_directory_iterator& it = *_walk;
  for (const fs::recursive_directory_iterator end; it != end && entries > 0; --entries) {
    // The entry itself, in one look: a link is one entry, whatever it points at (the loader
    // judges where).
    struct stat entry {};
    if (::lstat(it->path().c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode)) {
      Seen seen;
      seen.type = static_cast<int>(entry.st_mode & S_IFMT);
      if (S_ISREG(entry.st_mode)) {
        seen.size = static_cast<uintmax_t>(entry.st_size);
        seen.written = static_cast<int64_t>(entry.st_mtim.tv_sec) * 1000000000 + entry.st_mtim.tv_nsec;
      }
      // Lexically: the iterator's path is under the root already, and resolving it would cost a
      // look at every folder on the way.
      _next.emplace(it->path().lexically_relative(_root).generic_string(), seen);
    }
    it.increment(error);
    if (error) {
      // A folder went in the middle of the walk: this look starts again rather than report what
      // it did not get to as removed.
      _walk.reset();
      _next.clear();
      return false;
    }
  }
  return it == fs::recursive_directory_iterator();
}

std::vector<std::string> AssetWatcher::Finish() {
  std::vector<std::string> changed;
  auto before = _seen.begin();
  auto after = _next.begin();
  while (before != _seen.end() || after != _next.end()) {
    if (after == _next.end() || (before != _seen.end() && before->first < after->first)) {
      changed.push_back((before++)->first);
    } else if (before == _seen.end() || after->first < before->first) {
      changed.push_back((after++)->first);
    } else {
      if (!(before->second == after->second)) changed.push_back(after->first);
      ++before;
      ++after;
    }
  }
  _seen = std::exchange(_next, {});
  _walk.reset();
  return changed;
}

bool AssetWatcher::Step(size_t entries, std::vector<std::string>& changed) {
  if (!Walk(entries)) return false;
  changed = Finish();
  return true;
}

std::vector<std::string> AssetWatcher::Changes() {
  while (!Walk(std::numeric_limits<size_t>::max())) {
  }
  return Finish();
}

}  // namespace kb::devtools
