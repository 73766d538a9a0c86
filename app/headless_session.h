#pragma once
// The shipped game running headless for a tool (replay, autoplay, level check): an engine on a
// data folder, the first scene loaded, frames stepped one at a time at a fixed real delta, the
// game gaining focus after its first frame as the headless runner has it. The game quits the
// way it quits (quit hooks, then everything destroyed) when the session goes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kb {
class Engine;
struct EngineOptions;
}  // namespace kb

namespace kb::app {

struct SessionOptions {
  std::filesystem::path assetsRoot;
  std::filesystem::path dataDir;
  std::optional<uint32_t> seed;           // none: from the clock
  std::string scene;                      // relative to the assets folder; empty: the first of the scene list
  int screenWidth = 0, screenHeight = 0;  // the screen laid out for; 0: the project settings'
};

// Creates the data folder (a failure is a warning: the game then runs on defaults) and gives the
// engine options of a headless run on it.
EngineOptions HeadlessEngineOptions(const std::filesystem::path& assetsRoot,
                                    const std::filesystem::path& dataDir, std::optional<uint32_t> seed);

class HeadlessSession {
 public:
  explicit HeadlessSession(const SessionOptions& options);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // False when the settings or the first scene did not load, or a later scene load failed;
  // error() has the loader's message then.
  bool ok() const { return _error.empty(); }
  const std::string& error() const { return _error; }

  // One frame; false when the game asked to quit or a scene load failed in it.
  bool Step(float frameSeconds);
  uint64_t frames() const { return _frames; }
  // The seed the run actually uses (the clock's, when none was given).
  uint32_t seed() const { return _seed; }

  Engine& engine() { return *_engine; }

 private:
  std::unique_ptr<Engine> _engine;
  std::string _error;
  uint64_t _frames = 0;
  uint32_t _seed = 0;
};

}  // namespace kb::app
