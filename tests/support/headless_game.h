#pragma once
// The headless game every test drives: a real engine on a fresh data folder, stepped frame by
// frame at a fixed 1/60 s, with every engine log line captured.
//
//   kb::test::HeadlessGame game;                 // the repository's assets
//   ASSERT_TRUE(game.LoadScene(0));              // or LoadScene("scenes/game.json")
//   game.StepFrames(10);
//   game.StepSeconds(1.5f);                      // game seconds (slow motion takes longer)
//   EXPECT_EQ(game.log().CountContaining("level_start"), 1);
//
// Objects can also be built in code (the engine must exist first):
//   kb::GameObject& go = kb::GameObject::Create("Probe");
//   go.AddComponent<Recorder>();
//   game.StepFrames(1);                          // Start, then the first Update
//
// The game quits cleanly (quit hooks, then everything destroyed) when the fixture goes, and the
// data folder is removed; if the test failed, the captured log is printed to help find out why.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/engine_core.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::test {

struct HeadlessOptions {
  std::filesystem::path assetsRoot = KB_ASSETS_DIR;
  // Empty: a fresh temporary folder. Given (to restart the game on saved data): kept afterwards.
  std::filesystem::path dataDir;
  std::optional<uint32_t> seed = 1;  // fixed, so runs repeat; nullopt seeds from the clock
  std::string projectSettingsPath = "settings/project.json";
};

class HeadlessGame {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  HeadlessGame();
  explicit HeadlessGame(const std::filesystem::path& assetsRoot);
  explicit HeadlessGame(HeadlessOptions options);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  Engine& engine() { return *_engine; }
  const std::filesystem::path& dataDir() const { return _dataDir; }
  LogCapture& log() { return _log; }

  // Loads now, as the runner does. ASSERT_TRUE on the result; its message is the loader's.
  ::testing::AssertionResult LoadScene(int buildIndex);
  ::testing::AssertionResult LoadScene(const std::string& assetPath);

  void StepFrames(int frames, float realDeltaSeconds = kFrameSeconds);
  // Frames of 1/60 s until game time has moved on by `seconds` (a failure if it stands still).
  void StepSeconds(float seconds);
  // Frames of 1/60 s covering `seconds` of real time, whatever the time scale.
  void StepRealSeconds(float seconds);

  void Pause(bool paused) { _engine->RaisePause(paused); }
  void Focus(bool focused) { _engine->RaiseFocus(focused); }
  // Quit hooks, then every object is destroyed; nothing is stepped afterwards.
  void Quit();
  bool hasQuit() const { return _quit; }

 private:
  LogCapture _log;  // first in, last out: catches what the engine says while it goes
  std::unique_ptr<TempDir> _tempData;
  std::filesystem::path _dataDir;
  std::unique_ptr<Engine> _engine;
  bool _quit = false;
};

}  // namespace kb::test
