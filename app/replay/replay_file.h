#pragma once
// A replay: everything a headless run depends on, in a small JSON file, so the same binary can
// play the run again frame for frame.
//
//   {
//     "format": "kickback-replay", "version": 1,
//     "recordedBy": "autoplay",
//     "seed": 7, "scene": "", "frameSeconds": 0.016666668, "frames": 1800,
//     "launch": {"prefs": {"UserLevel": 3, "UserCash": 120}, "screen": {"width": 540, "height": 960}},
//     "input": [{"frame": 61, "event": "down", "finger": 0, "x": 540, "y": 700},
//               {"frame": 90, "event": "keydown", "key": 13}, {"frame": 95, "event": "cancel"}, ...],
//     "answers": [{"frame": 130, "channel": "connectivity", "answer": "ok"}, ...],
//     "hashes": [{"frame": 60, "state": "0x9f3c0a1b2c3d4e5f"}, ...]
//   }
//
// "launch" holds the preference store as the run found it (saved level, cash, toggles, first
// launch markers: whatever keys were stored) and, for a run in a window, the screen size the game
// was laid out for (without it, the project settings' size). "input" are the pointer events that went into
// the input queue before the frame with that number ran (frames count from 1). "answers" are the outside
// answers with the frame in which they reached the game. "hashes" are the state hashes the recorded run saw
// after every 60th frame; a replay compares its own against them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tasks/outside_answers.h"

namespace kb::app {

// One event of the input queue. Pointer events carry a finger and a screen point, key events a
// key code; "cancel" (the window lost focus) carries nothing.
struct InputEvent {
  enum class Kind { Down, Move, Up, KeyDown, KeyUp, Cancel };
  uint64_t frame = 1;
  Kind kind = Kind::Down;
  int finger = 0;
  float x = 0, y = 0;  // screen pixels, bottom-left origin
  int key = 0;         // the input layer's key code
  bool operator==(const InputEvent&) const = default;
};

struct StateHash {
  uint64_t frame = 0;
  uint64_t hash = 0;
  bool operator==(const StateHash&) const = default;
};

struct Replay {
  std::string recordedBy = "headless";  // the command that made it
  uint32_t seed = 0;
  std::string scene;  // relative to the assets folder; empty: the first of the scene list
  float frameSeconds = 1.0f / 60.0f;
  uint64_t frames = 0;
  std::vector<std::pair<std::string, int>> launchPrefs;  // in key order
  int screenWidth = 0, screenHeight = 0;                 // 0: the project settings' size
  std::vector<InputEvent> input;                         // in frame order
  std::vector<OutsideAnswer> answers;                    // in frame order
  std::vector<StateHash> hashes;                         // in frame order
};

// The JSON text of a replay (two-space indented, one event per line).
std::string ReplayToJson(const Replay& replay);
// Writes the file whole (through a temporary file next to it, so a failure leaves no half file).
// Returns an error message naming the file, or an empty string.
std::string SaveReplay(const Replay& replay, const std::filesystem::path& file);

struct ReplayLoad {
  std::optional<Replay> replay;
  std::string error;  // "run.replay.json: /input/3/frame: expected a whole number from 1"
};
// Reads and checks a replay; `name` is how the error names the file.
ReplayLoad ParseReplay(const std::string& text, const std::string& name);
ReplayLoad LoadReplay(const std::filesystem::path& file);

// "0x" and 16 lower-case hex digits.
std::string HashText(uint64_t hash);

}  // namespace kb::app
