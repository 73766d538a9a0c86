#include "app/headless_runner.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/command_line.h"
#include "app/console/wall_time.h"
#include "app/headless_session.h"
#include "app/play_start.h"
#include "app/replay/recorder.h"
#include "app/run_report.h"
#include "platform/ads.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/http.h"

namespace kb::app {
namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.0f / 60.0f;
// The engine has written the load error to its log already (scene loads log their failure).
int LoadFailed() {
  std::fprintf(stderr, "kickback: exiting, the game's data did not load\n");
  return kExitLoadFailed;
}

LoadResult LoadFirstScene(Engine& engine, const HeadlessRun& run) {
  if (!run.scene.empty()) return engine.LoadSceneFileNow(SceneInAssets(run.scene, run.assetsRoot));
  return engine.LoadSceneNow(0);
}

void PrintSummary(Engine& engine, uint64_t frames, double wallSeconds) {
  const double gameSeconds = engine.clock().time;
  std::printf("Ran %llu frames of %s: %.2f game seconds in %s", static_cast<unsigned long long>(frames),
              engine.activeScene().path().c_str(), gameSeconds, WallTimeText(wallSeconds).c_str());
  if (wallSeconds > 0) std::printf(" (%.1fx real time)", gameSeconds / wallSeconds);
  std::printf("\n");
}

}  // namespace

std::string SceneInAssets(const std::string& given, const fs::path& assetsRoot) {
  std::error_code ec;
  const fs::path asGiven(given);
  if (!asGiven.is_absolute() && !fs::is_regular_file(asGiven, ec)) return given;
  const fs::path inside =
      fs::weakly_canonical(asGiven, ec).lexically_relative(fs::weakly_canonical(assetsRoot, ec));
  if (ec || inside.empty() || *inside.begin() == "..") return given;
  return inside.generic_string();
}

std::string CheckConnectivityUrl(const std::string& url) {
  return Http::RefusedAddress(url);
}

struct RunLoop::Parts {
  std::optional<RunRecorder> recorder;
  RunWatcher watcher;
  PlayStarter starter;
  explicit Parts(std::optional<long long> startAt) : starter(startAt) {}
};

RunLoop::RunLoop(const HeadlessRun& run) : _run(run), _taps(run.taps) {}

RunLoop::~RunLoop() = default;

std::optional<int> RunLoop::Start() {
  EngineOptions options = HeadlessEngineOptions(_run.assetsRoot, _run.dataDir, _run.seed);
  options.headless = !(_run.presenter && _run.presenter->windowed());
  options.simulatedConnectivity = _run.simulatedConnectivity && _run.connectivityUrl.empty();
  _engine = std::make_unique<Engine>(options);
  Engine& engine = *_engine;
  // Unlike a scene load, the engine only records a settings failure.
  if (!engine.settingsError().ok()) {
    Log::Error(engine.settingsError().error);
    return LoadFailed();
  }
  // Tap points are the engine screen's pixels, whatever size the presenter draws at.
  const int screenWidth = engine.settings().screenWidth, screenHeight = engine.settings().screenHeight;
  if (const std::string off = _taps.OffScreen(screenWidth, screenHeight); !off.empty()) {
    std::fprintf(stderr, "kickback: --taps: %s (see --help)\n", off.c_str());
    return kExitUsage;
  }
  _taps.SetPointScreen(screenWidth, screenHeight);
  _parts = std::make_unique<Parts>(_run.startAt);
  if (!_run.recordFile.empty()) {
    _parts->recorder.emplace("headless", _run.recordFile);
    _parts->recorder->Begin(_run.dataDir, Random::LastSeed(), _run.scene, kFrameSeconds);
    _parts->recorder->Watch(engine);
  }
  if (!_run.connectivityUrl.empty()) {
    AdAppConfig config = AdAppConfig::Current();
    config.connectivityUrl = _run.connectivityUrl;
    AdAppConfig::Override(config);
  }
  Presenter* presenter = _run.presenter;
  if (presenter && !presenter->Attach(engine)) return 1;
  if (!LoadFirstScene(engine, _run).ok()) {
    if (presenter) presenter->Detach(engine);
    return LoadFailed();
  }
  _started = std::chrono::steady_clock::now();
  _parts->watcher.AfterFrame();
  return std::nullopt;
}

bool RunLoop::Step() {
  Engine& engine = *_engine;
  Presenter* presenter = _run.presenter;
  const bool bounded = _run.frames >= 0;
  if ((bounded && _frames >= static_cast<uint64_t>(_run.frames)) || engine.quitRequested()) return false;
  const uint64_t frame = _frames + 1;
  const bool last = bounded && frame == static_cast<uint64_t>(_run.frames);
  // Taps and the start land in the frame about to run, as input from the window would.
  _taps.FeedFrame(static_cast<long long>(frame));
  _parts->starter.BeforeFrame(frame);
  engine.Frame(presenter ? presenter->BeginFrame(engine, _frames, last) : kFrameSeconds);
  if (presenter) presenter->EndFrame(engine, _frames, last);
  ++_frames;
  _parts->watcher.AfterFrame();
  if (_run.startAt) _parts->starter.AfterFrame(frame);
  // The game has the player's attention once its first frame is up, as an app on a phone has
  // when it comes to the front; the focus hooks (session reporting) hear it as they would there.
  if (_frames == 1) engine.RaiseFocus(true);
  if (_parts->recorder) _parts->recorder->AfterFrame(engine);
  // A scene load the game asked for during the frame failed: nothing sensible is left to run.
  if (!engine.lastLoadResult().ok()) {
    engine.Shutdown();
    if (presenter) presenter->Detach(engine);
    _failed = LoadFailed();
    return false;
  }
  return true;
}

std::string RunLoop::ReportNow() const {
  RunFacts facts;
  facts.frames = _frames;
  facts.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
  facts.levelNumber = _parts->watcher.levelNumber();
  facts.startFrame = _parts->starter.startFrame();
  return BuildReport(facts);
}

int RunLoop::Finish() {
  if (_failed) return *_failed;
  Engine& engine = *_engine;
  Presenter* presenter = _run.presenter;
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
  // Read while the scene still runs.
  const std::string report = _run.report.empty() ? std::string() : ReportNow();
  engine.Shutdown();
  if (presenter) presenter->Detach(engine);
  PrintSummary(engine, _frames, wallSeconds);
  // Every output is tried, whichever failed before it.
  bool written = true;
  if (!report.empty()) {
    std::string error;
    if (!WriteReport(_run.report, report, &error)) {
      std::fprintf(stderr, "kickback: --report: %s\n", error.c_str());
      written = false;
    }
  }
  if (_parts->recorder) {
    if (const std::string error = _parts->recorder->Finish(); !error.empty()) {
      std::fprintf(stderr, "kickback: --record: %s\n", error.c_str());
      written = false;
    } else {
      std::printf("Recorded the run in %s\n", _run.recordFile.c_str());
    }
  }
  const int presented = presenter ? presenter->exitCode() : 0;
  if (presented != 0) return presented;
  return written ? 0 : kExitCannotWrite;
}

int RunHeadless(const HeadlessRun& run) {
  RunLoop loop(run);
  if (const std::optional<int> failed = loop.Start()) return *failed;
  while (loop.Step()) {
  }
  return loop.Finish();
}

}  // namespace kb::app
