#pragma once
// Notices edits under the assets folder by looking at it now and then (a level maker saves a
// file in an editor, which may write it in place, replace it or remove it for a moment).
//
// A look may be taken a few entries at a time, one step each frame, so no frame pays for the
// whole folder; and once the folder has been seen, a look allocates nothing unless something
// changed (or the folder is deeper than ever before): the window's frames with the tools closed
// stay as they were.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kb::devtools {

class AssetWatcher {
 public:
  explicit AssetWatcher(const std::filesystem::path& root);
  ~AssetWatcher();
  AssetWatcher(const AssetWatcher&) = delete;
  AssetWatcher& operator=(const AssetWatcher&) = delete;

  // The files (relative to the root, '/'-separated) made, changed or removed since the last
  // look, sorted. Only what the folder says about each entry is read (one lstat), never the file
  // itself, so a FIFO, a link out of the folder or a file vanishing mid-look cannot stall or
  // fail the look.
  std::vector<std::string> Changes();
  // The same look, `entries` entries of the folder at a time: true when this step finished a
  // look, with its changes in `changed` (an edit made in the middle of a look shows in it or in
  // the next).
  bool Step(size_t entries, std::vector<std::string>& changed);

 private:
  struct Seen {
    int64_t written = 0;
    uintmax_t size = 0;
    unsigned type = 0;
    uint32_t look = 0;  // the last look that found it
  };
  struct OpenFolder {
    int fd;
    size_t pathLength;  // of _path up to and with this folder's '/'
    size_t at, filled;  // in its listing buffer (the one of its depth)
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  // Looks at up to `entries` more entries; true at the end of the look.
  bool Walk(size_t entries);
  bool Open(const char* path);
  // The next name in the innermost open folder: nullptr at its end, or with `failed` set.
  const char* NextName(bool& failed);
  void Note(std::string_view name, unsigned type, uintmax_t size, int64_t written);
  void Finish(std::vector<std::string>& changed);
  void CloseFolders();

  std::string _root;  // ends with '/'
  std::string _path;  // the entry being looked at (its room kept from one to the next)
  std::vector<OpenFolder> _open;
  // A listing buffer per depth, kept: listing a folder again allocates nothing.
  std::vector<std::unique_ptr<char[]>> _buffers;
  std::unordered_map<std::string, Seen, NameHash, std::equal_to<>> _seen;
  std::vector<std::string> _changes;  // of the look under way
  uint32_t _look = 0;
  bool _walking = false;
  bool _first = true;  // the first look notes what is there: nothing has changed yet
};

}  // namespace kb::devtools
