#pragma once
// The end-of-run report of the headless runner (--report FILE): one JSON object whose field
// names and meanings outside checks rely on. Fields may be added; none is renamed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kb::app {

// What the runner itself knows about the run; the rest is read from the game at the end.
struct RunFacts {
  uint64_t frames = 0;
  double wallSeconds = 0;
  std::optional<uint64_t> startFrame;
  int levelNumber = 0;  // the saved level number the current scene was loaded with
};

// Follows the run frame by frame for the facts that must be caught when they happen.
class RunWatcher {
 public:
  // After every frame: notes the saved level number when a new level manager appears.
  void AfterFrame();
  int levelNumber() const { return _levelNumber; }

 private:
  const void* _levelManager = nullptr;
  int _levelNumber = 0;
};

// The report as JSON text (the game's state read now, while the scene still runs).
std::string BuildReport(const RunFacts& facts);
// Writes it; false with `error` set when the file cannot be written.
bool WriteReport(const std::filesystem::path& file, const std::string& json, std::string* error);

}  // namespace kb::app
