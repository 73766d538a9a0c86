#include "app/headless_session.h"

#include <system_error>

#include "ads/AdsManager.h"
#include "app/headless_runner.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"

namespace kb::app {

EngineOptions HeadlessEngineOptions(const std::filesystem::path& assetsRoot,
                                    const std::filesystem::path& dataDir, std::optional<uint32_t> seed) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) Log::Warning("Cannot create the data folder " + dataDir.string() + ": " + ec.message());
  EngineOptions options;
  options.assetsRoot = assetsRoot;
  options.dataDir = dataDir;
  options.seed = seed;
  options.headless = true;
  return options;
}

HeadlessSession::HeadlessSession(const SessionOptions& options) {
  // The ad controller's shared values outlive an engine (on a phone they live as long as the
  // app); a second run in this process starts from them afresh, as a new launch would.
  AdsManager::ResetRun();
  _engine =
      std::make_unique<Engine>(HeadlessEngineOptions(options.assetsRoot, options.dataDir, options.seed));
  _seed = Random::LastSeed();
  if (!_engine->settingsError().ok()) {
    _error = _engine->settingsError().error;
    return;
  }
  if (options.screenWidth > 0 && options.screenHeight > 0)
    Screen::SetSize(options.screenWidth, options.screenHeight);
  const LoadResult loaded = options.scene.empty()
                                ? _engine->LoadSceneNow(0)
                                : _engine->LoadSceneFileNow(SceneInAssets(options.scene, options.assetsRoot));
  _error = loaded.error;
}

HeadlessSession::~HeadlessSession() {
  _engine->Shutdown();
}

bool HeadlessSession::Step(float frameSeconds) {
  if (!ok() || _engine->quitRequested()) return false;
  _engine->Frame(frameSeconds);
  ++_frames;
  // As on a phone, the game has the player's attention once its first frame is up.
  if (_frames == 1) _engine->RaiseFocus(true);
  if (!_engine->lastLoadResult().ok()) {
    _error = _engine->lastLoadResult().error;
    return false;
  }
  return !_engine->quitRequested();
}

}  // namespace kb::app
