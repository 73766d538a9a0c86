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

int RunHeadless(const HeadlessRun& run) {
  EngineOptions options = HeadlessEngineOptions(run.assetsRoot, run.dataDir, run.seed);
  options.headless = !(run.presenter && run.presenter->windowed());
  Engine engine(options);
  // Unlike a scene load, the engine only records a settings failure.
  if (!engine.settingsError().ok()) {
    Log::Error(engine.settingsError().error);
    return LoadFailed();
  }
  // Tap points are the engine screen's pixels, whatever size the presenter draws at.
  TapScript taps = run.taps;
  const int screenWidth = engine.settings().screenWidth, screenHeight = engine.settings().screenHeight;
  if (const std::string off = taps.OffScreen(screenWidth, screenHeight); !off.empty()) {
    std::fprintf(stderr, "kickback: --taps: %s (see --help)\n", off.c_str());
    return kExitUsage;
  }
  taps.SetPointScreen(screenWidth, screenHeight);
  std::optional<RunRecorder> recorder;
  if (!run.recordFile.empty()) {
    recorder.emplace("headless", run.recordFile);
    recorder->Begin(run.dataDir, Random::LastSeed(), run.scene, kFrameSeconds);
    recorder->Watch(engine);
  }
  if (!run.connectivityUrl.empty()) {
    AdAppConfig config = AdAppConfig::Current();
    config.connectivityUrl = run.connectivityUrl;
    AdAppConfig::Override(config);
  }
  Presenter* presenter = run.presenter;
  if (presenter && !presenter->Attach(engine)) return 1;
  if (!LoadFirstScene(engine, run).ok()) {
    if (presenter) presenter->Detach(engine);
    return LoadFailed();
  }

  const auto started = std::chrono::steady_clock::now();
  uint64_t frames = 0;
  RunFacts facts;
  RunWatcher watcher;
  watcher.AfterFrame();
  PlayStarter starter(run.startAt);
  const bool bounded = run.frames >= 0;
  while ((!bounded || frames < static_cast<uint64_t>(run.frames)) && !engine.quitRequested()) {
    const uint64_t frame = frames + 1;
    const bool last = bounded && frame == static_cast<uint64_t>(run.frames);
    // Taps and the start land in the frame about to run, as input from the window would.
    taps.FeedFrame(static_cast<long long>(frame));
    starter.BeforeFrame(frame);
    engine.Frame(presenter ? presenter->BeginFrame(engine, frames, last) : kFrameSeconds);
    if (presenter) presenter->EndFrame(engine, frames, last);
    ++frames;
    watcher.AfterFrame();
    if (run.startAt) starter.AfterFrame(frame);
    // The game has the player's attention once its first frame is up, as an app on a phone has
    // when it comes to the front; the focus hooks (session reporting) hear it as they would there.
    if (frames == 1) engine.RaiseFocus(true);
    if (recorder) recorder->AfterFrame(engine);
    // A scene load the game asked for during the frame failed: nothing sensible is left to run.
    if (!engine.lastLoadResult().ok()) {
      engine.Shutdown();
      if (presenter) presenter->Detach(engine);
      return LoadFailed();
    }
  }
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::string report;
  if (!run.report.empty()) {
    facts.frames = frames;
    facts.wallSeconds = wallSeconds;
    facts.levelNumber = watcher.levelNumber();
    facts.startFrame = starter.startFrame();
    report = BuildReport(facts);  // read while the scene still runs
  }
  engine.Shutdown();
  if (presenter) presenter->Detach(engine);
  PrintSummary(engine, frames, wallSeconds);
  // Every output is tried, whichever failed before it.
  bool written = true;
  if (!report.empty()) {
    std::string error;
    if (!WriteReport(run.report, report, &error)) {
      std::fprintf(stderr, "kickback: --report: %s\n", error.c_str());
      written = false;
    }
  }
  if (recorder) {
    if (const std::string error = recorder->Finish(); !error.empty()) {
      std::fprintf(stderr, "kickback: --record: %s\n", error.c_str());
      written = false;
    } else {
      std::printf("Recorded the run in %s\n", run.recordFile.c_str());
    }
  }
  const int presented = presenter ? presenter->exitCode() : 0;
  if (presented != 0) return presented;
  return written ? 0 : kExitCannotWrite;
}

}  // namespace kb::app
