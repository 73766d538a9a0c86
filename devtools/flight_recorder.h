#pragma once
// The window's flight recorder (`kickback --dev`): the run since launch kept in memory as a
// replay, the same data `headless --record` writes, so whatever a tester just saw can be written
// out (F9) and played again with `kickback replay`.
//
//   FlightRecorder recorder(limits);
//   recorder.Begin(dataDir, seed, scene, frameSeconds);   // before the first scene loads
//   recorder.Watch(engine);
//   ... each frame: feed input, engine.Frame(), recorder.AfterFrame(engine)
//   FlightSave saved = recorder.Save(dataDir, level, now);  // on F9
//
// The lists are reserved up front for the longest run the limits allow, so steady play costs
// no allocation. A run that would outgrow the limits (or a window that changes size) is kept up
// to the frame before and the recorder stops there, saying so once in the log; what it kept can
// still be saved.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/replay/replay_file.h"

namespace kb {
class Engine;
}

namespace kb::devtools {

struct FlightLimits {
  // Together these keep the written file well inside the largest replay a replay reads (16 MiB):
  // an input line is at most ~90 bytes, a hash line ~50.
  size_t inputEvents = 120'000;
  size_t hashes = 30'000;  // one per 60 frames: more than eight hours of play
};

struct FlightSave {
  std::filesystem::path file;  // where it went (also when it failed)
  std::string error;           // empty when written
};

class FlightRecorder {
 public:
  explicit FlightRecorder(FlightLimits limits = {});
  ~FlightRecorder();
  FlightRecorder(const FlightRecorder&) = delete;
  FlightRecorder& operator=(const FlightRecorder&) = delete;

  void Begin(const std::filesystem::path& dataDir, uint32_t seed, std::string scene, float frameSeconds);
  // Also notes the screen size the game is laid out for; the recorder stops if it changes.
  void Watch(Engine& engine);
  void AfterFrame(Engine& engine);
  // Writes the run so far to <dataDir>/recordings/<date>-level<N>.json (`now` names the date).
  FlightSave Save(const std::filesystem::path& dataDir, int level, std::time_t now) const;

  // The recording as it would be saved now.
  app::Replay Snapshot() const;
  bool stopped() const { return _stopped; }
  uint64_t frames() const { return _replay.frames; }

 private:
  void Stop(const std::string& why);
  void StopWatching();

  FlightLimits _limits;
  app::Replay _replay;
  bool _recording = false;
  bool _stopped = false;
  Engine* _watched = nullptr;
};

// "2027-01-03_001742-level3.json": local date and time, then the level.
std::string FlightFileName(std::time_t now, int level);

}  // namespace kb::devtools
