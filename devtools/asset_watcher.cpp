#include "devtools/asset_watcher.h"

#include <system_error>

namespace kb::devtools {

namespace fs = std::filesystem;

AssetWatcher::AssetWatcher(fs::path root) : _root(std::move(root)), _seen(Look()) {}

std::map<std::string, AssetWatcher::Seen> AssetWatcher::Look() const {
  std::map<std::string, Seen> seen;
  std::error_code error;
  fs::recursive_directory_iterator it(_root, fs::directory_options::skip_permission_denied, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    // The entry itself: a link is one entry, whatever it points at (the loader judges where).
    const fs::file_status status = it->symlink_status(statError);
    if (statError) continue;
    Seen entry;
    entry.type = static_cast<int>(status.type());
    if (status.type() == fs::file_type::regular) {
      entry.size = it->file_size(statError);
      const auto written = it->last_write_time(statError);
      entry.written = statError ? 0 : static_cast<int64_t>(written.time_since_epoch().count());
    }
    if (status.type() == fs::file_type::directory) continue;
    seen.emplace(fs::relative(it->path(), _root, statError).generic_string(), entry);
  }
  return seen;
}

std::vector<std::string> AssetWatcher::Changes() {
  std::map<std::string, Seen> now = Look();
  std::vector<std::string> changed;
  auto before = _seen.begin();
  auto after = now.begin();
  while (before != _seen.end() || after != now.end()) {
    if (after == now.end() || (before != _seen.end() && before->first < after->first)) {
      changed.push_back((before++)->first);
    } else if (before == _seen.end() || after->first < before->first) {
      changed.push_back((after++)->first);
    } else {
      if (!(before->second == after->second)) changed.push_back(after->first);
      ++before;
      ++after;
    }
  }
  _seen = std::move(now);
  return changed;
}

}  // namespace kb::devtools
