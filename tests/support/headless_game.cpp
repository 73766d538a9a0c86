/*
 * Runs a real engine for tests. The constructor settles the data folder, resets what runs share
 * and builds the engine from the options. The stepping methods all go through StepFrames, which
 * refuses to run after a quit. Quit shuts the engine down once, whether a test calls it or the
 * destructor does.
 */
#include "support/headless_game.h"

#include <cmath>
#include <iostream>
#include <utility>

#include "ads/AdsManager.h"

namespace kb::test {

HeadlessGame::HeadlessGame() : HeadlessGame(HeadlessOptions{}) {}

HeadlessGame::HeadlessGame(const std::filesystem::path& assetsRoot)
    : HeadlessGame(HeadlessOptions{.assetsRoot = assetsRoot}) {}

HeadlessGame::HeadlessGame(HeadlessOptions options) {
  if (options.dataDir.empty()) {
    _tempData = std::make_unique<TempDir>("kickback-data");
    _dataDir = _tempData->path();
  } else {
    _dataDir = options.dataDir;
  }
  // Each game is a new run of the game: what the advertising controller shares across scene
  // loads starts again.
  AdsManager::ResetRun();
  EngineOptions engineOptions;
  engineOptions.assetsRoot = std::move(options.assetsRoot);
  engineOptions.dataDir = _dataDir;
  engineOptions.projectSettingsPath = std::move(options.projectSettingsPath);
  engineOptions.seed = options.seed;
  engineOptions.headless = true;
  _engine = std::make_unique<Engine>(std::move(engineOptions));
  // ASSERT cannot be used in a constructor, so the failure is recorded and construction goes on.
  EXPECT_TRUE(_engine->settingsError().ok()) << _engine->settingsError().error;
}

HeadlessGame::~HeadlessGame() {
  // The engine is shut down and destroyed before the dump, so that its last lines are in the log
  // when it is printed.
  Quit();
  _engine.reset();
  if (::testing::Test::HasFailure() && !_log.lines().empty())
    std::cerr << "---- engine log of the failed test ----\n" << _log.Dump() << "----\n";
}

::testing::AssertionResult HeadlessGame::LoadScene(int buildIndex) {
  const LoadResult result = _engine->LoadSceneNow(buildIndex);
  if (result.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "scene #" << buildIndex << " did not load: " << result.error;
}

::testing::AssertionResult HeadlessGame::LoadScene(const std::string& assetPath) {
  const LoadResult result = _engine->LoadSceneFileNow(assetPath);
  if (result.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << assetPath << " did not load: " << result.error;
}

void HeadlessGame::StepFrames(int frames, float realDeltaSeconds) {
  if (_quit) {
    ADD_FAILURE() << "stepping a game that has quit";
    return;
  }
  for (int i = 0; i < frames; ++i) _engine->Frame(realDeltaSeconds);
}

void HeadlessGame::StepSeconds(float seconds) {
  // The small allowance keeps rounding in the summed frame times from costing an extra frame.
  const double target = _engine->clock().time + seconds - 1e-6;
  // An hour of frames is far beyond any test; reaching it means game time is not moving.
  constexpr int kMaxFrames = 60 * 60 * 60;
  for (int i = 0; i < kMaxFrames && _engine->clock().time < target && !_quit; ++i) StepFrames(1);
  if (_engine->clock().time < target)
    ADD_FAILURE() << "game time stood still (time scale " << _engine->clock().timeScale << ")";
}

void HeadlessGame::StepRealSeconds(float seconds) {
  // Part frames round up: 0.51 s is 30.6 frames, so 31 are run. The allowance stops a quotient a
  // hair above 30 from becoming 31.
  StepFrames(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-3)));
}

void HeadlessGame::Quit() {
  if (_quit) return;
  // Set before the shutdown, so a quit hook that calls Quit again returns at once.
  _quit = true;
  _engine->Shutdown();
}

}  // namespace kb::test
