#pragma once
// Notices edits under the assets folder by looking at it now and then (a level maker saves a
// file in an editor, which may write it in place, replace it or remove it for a moment).
//
// A look may be taken a few entries at a time, one step each frame, so no frame pays for the
// whole folder: the window's frame time with the tools closed stays as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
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
  // The same look, `entries` entries of the folder at a time: true when this step finished a
  // look, with its changes in `changed` (an edit made in the middle of a look shows in it or in
  // the next).
  bool Step(size_t entries, std::vector<std::string>& changed);

 private:
  struct Seen {
    int64_t written = 0;
    uintmax_t size = 0;
    int type = 0;
    bool operator==(const Seen&) const = default;
  };
  // Notes up to `entries` more entries into _next; true at the end of the folder.
  bool Walk(size_t entries);
  std::vector<std::string> Finish();

  std::filesystem::path _root;
  std::map<std::string, Seen> _seen;
  // The look under way.
  std::optional<std::filesystem::recursive_directory_iterator> _walk;
  std::map<std::string, Seen> _next;
};

}  // namespace kb::devtools
