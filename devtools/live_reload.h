#pragma once
// Live reload of the authored data (`kickback --dev`): an edit under the assets folder builds the
// current scene again from the files within a second. The level number and every preference are
// the store's and stay; a file that no longer loads keeps the last good scene running and its
// error (the loader's one line, file and JSON pointer) on screen until a later save loads.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/asset_watcher.h"

namespace kb {
class Engine;
}

namespace kb::devtools {

class LiveReload {
 public:
  // Shows a line on screen for that many seconds (an empty line takes it away).
  using Say = std::function<void(std::string_view message, float seconds)>;
  // Looks at this many entries of the folder after each frame: the shipped folder's 65 take 17
  // frames, so a save shows within a second (two looks at the most), and no frame pays for the
  // whole folder at once.
  static constexpr size_t kEntriesPerFrame = 4;

  LiveReload(std::filesystem::path assetsRoot, Say say);
  // After each frame, outside the game's update.
  void AfterFrame(Engine& engine);
  // Acts on a set of changed files (relative to the assets folder); true when the scene was built
  // again from them.
  bool Apply(Engine& engine, const std::vector<std::string>& changed);
  // The error of the last reload that failed, empty once one loads.
  const std::string& problem() const { return _problem; }
  int reloads() const { return _reloads; }

 private:
  AssetWatcher _watcher;
  Say _say;
  std::vector<std::string> _changed;
  int _reloads = 0;
  std::string _problem;
};

}  // namespace kb::devtools
