#pragma once
// Notices edits under the assets folder by looking at it now and then (a level maker saves a
// file in an editor, which may write it in place, replace it or remove it for a moment).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kb::devtools {

class AssetWatcher {
 public:
  explicit AssetWatcher(std::filesystem::path root);
  // The files (relative to the root, '/'-separated) made, changed or removed since the last
  // look, sorted. Only what the folder says about each entry is read, never the file itself, so
  // a FIFO, a link out of the folder or a file vanishing mid-look cannot stall or fail the look.
  std::vector<std::string> Changes();

 private:
  struct Seen {
    int64_t written = 0;
    uintmax_t size = 0;
    int type = 0;
    bool operator==(const Seen&) const = default;
  };
  std::map<std::string, Seen> Look() const;

  std::filesystem::path _root;
  std::map<std::string, Seen> _seen;
};

}  // namespace kb::devtools
