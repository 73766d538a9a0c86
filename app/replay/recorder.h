#pragma once
// Writes a replay of the run it watches: the launch state before the first frame, the input
// fed before each frame, the outside answers as they arrive, a state hash every 60 frames, and
// the file at the end.
//
//   RunRecorder recorder("headless", file);
//   recorder.Begin(dataDir, seed, scene, frameSeconds);   // before the game starts
//   recorder.Watch(engine);                                // hears the input queue from now on
//   ... each frame: feed input, engine.Frame(), recorder.AfterFrame(engine)
//   std::string error = recorder.Finish();                 // writes the file
#include <filesystem>
#include <string>

#include "app/replay/replay_file.h"

namespace kb {
class Engine;
}

namespace kb::app {

class RunRecorder {
 public:
  RunRecorder(std::string recordedBy, std::filesystem::path file);
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Reads the preference store of `dataDir` as the game is about to find it, and starts noting
  // outside answers.
  void Begin(const std::filesystem::path& dataDir, uint32_t seed, std::string scene, float frameSeconds);
  // From now on every event that goes into the engine's input queue is noted, as fed before the
  // next frame. (Only events fed between frames replay exactly; every source feeds them so.)
  void Watch(Engine& engine);
  // After a frame has run.
  void AfterFrame(Engine& engine);
  // Writes the replay; an error message naming the file, or an empty string.
  std::string Finish();

  const Replay& replay() const { return _replay; }
  const std::filesystem::path& file() const { return _file; }

 private:
  std::filesystem::path _file;
  void StopWatching();

  Replay _replay;
  bool _recording = false;
  Engine* _watched = nullptr;
};

// The stored preferences of a data folder (empty for a fresh one), read without the game.
std::vector<std::pair<std::string, int>> StoredPrefs(const std::filesystem::path& dataDir);

}  // namespace kb::app
