#pragma once
// Runs a scene without a window: load it, step a number of frames at a fixed 1/60 s of real
// time, then quit the way the game quits (quit hooks, then everything destroyed).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/presenter.h"
#include "platform/input/tap_script.h"

namespace kb::app {

// A scene (or the project settings) failed to load.
constexpr int kExitLoadFailed = 2;
// An output file (the report, a replay, the picture, the level solutions) could not be written.
constexpr int kExitCannotWrite = 3;

struct HeadlessRun {
  std::string scene;             // relative to the assets folder; empty: the first of the scene list
  int frames = 600;              // negative: until the game quits (the window)
  std::optional<uint32_t> seed;  // none: from the clock
  std::filesystem::path dataDir;
  std::filesystem::path assetsRoot;
  std::filesystem::path recordFile;  // empty: no replay is written
  Presenter* presenter = nullptr;    // none: headless, nothing drawn
  // The connectivity page the ad controller checks; empty: the settings' own (answered by the
  // simulated network when headless).
  std::string connectivityUrl;
  TapScript taps;                    // scripted taps, by frame (frames count from 1 at launch)
  std::optional<long long> startAt;  // start play at the first frame from this one at which it can
  std::filesystem::path report;      // empty: no report
};

// "" when `url` may be the connectivity page (the HTTP client's own rule), else why not.
std::string CheckConnectivityUrl(const std::string& url);

// The process exit code: 0 after the last frame or when the game asks to quit.
int RunHeadless(const HeadlessRun& run);

// A path given on the command line as it is found from here (assets/scenes/game.json) names the
// same file as its path inside the assets folder (scenes/game.json); anything else is taken as
// relative to the assets folder and the loader judges it.
std::string SceneInAssets(const std::string& given, const std::filesystem::path& assetsRoot);

}  // namespace kb::app
