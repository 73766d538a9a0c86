#pragma once
// Runs a scene without a window: load it, step a number of frames at a fixed 1/60 s of real
// time, then quit the way the game quits (quit hooks, then everything destroyed).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/presenter.h"
#include "platform/input/tap_script.h"

namespace kb {
class Engine;
}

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
  bool simulatedConnectivity = false;  // a drawn run's check answered as headless (the page)
  TapScript taps;                      // scripted taps, by frame (frames count from 1 at launch)
  std::optional<long long> startAt;    // start play at the first frame from this one at which it can
  std::filesystem::path report;        // empty: no report
};

// "" when `url` may be the connectivity page (the HTTP client's own rule), else why not.
std::string CheckConnectivityUrl(const std::string& url);

// The process exit code: 0 after the last frame or when the game asks to quit.
int RunHeadless(const HeadlessRun& run);

// The same run one frame at a time, for a presenter whose frames are called by someone else
// (the browser's animation frames): Start, Step until it returns false, then Finish.
class RunLoop {
 public:
  explicit RunLoop(const HeadlessRun& run);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  // Makes the engine and loads the first scene; an exit code when that failed.
  std::optional<int> Start();
  // One frame; false when the run is over (its frames done, the game quit, a failed load).
  bool Step();
  // Ends the run (report, replay, summary) and returns the exit code.
  int Finish();
  Engine* engine() { return _engine.get(); }
  uint64_t frames() const { return _frames; }
  // Taps added while the run goes (the browser test feeds them by frame).
  TapScript& taps() { return _taps; }
  // The report's JSON as it reads now (the same fields as the --report file).
  std::string ReportNow() const;

 private:
  struct Parts;
  const HeadlessRun& _run;
  std::unique_ptr<Engine> _engine;
  std::unique_ptr<Parts> _parts;
  TapScript _taps;
  uint64_t _frames = 0;
  std::optional<int> _failed;
  std::chrono::steady_clock::time_point _started;
};

// A path given on the command line as it is found from here (assets/scenes/game.json) names the
// same file as its path inside the assets folder (scenes/game.json); anything else is taken as
// relative to the assets folder and the loader judges it.
std::string SceneInAssets(const std::string& given, const std::filesystem::path& assetsRoot);

}  // namespace kb::app
