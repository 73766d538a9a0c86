#pragma once
// `kickback replay FILE`: plays a recorded run again in a temporary data folder that starts as
// the recorded run's did, compares the state hash after every 60th frame with the recorded one,
// and prints a progress line and the result (the hashes themselves with --verbose).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/replay/replay_file.h"

namespace kb {
class Engine;
}

namespace kb::app {

struct ReplayRun {
  std::filesystem::path file;
  std::filesystem::path assetsRoot;
  bool verbose = false;  // every state hash as it is made, not only the result
  // What the hash is made of after each of the first `traceFrames` frames, as text (see
  // TraceGameState); empty: none.
  std::filesystem::path trace;
  uint64_t traceFrames = 120;
};

struct Playback {
  uint64_t played = 0;  // frames run
  std::string error;    // the game's data did not load (or no temporary folder could be made)
};
// Plays `replay` in a temporary data folder set up as its launch state; `afterFrame` hears each
// frame as it ends, with the engine still running (return false to stop there).
Playback PlayBack(const Replay& replay, const std::filesystem::path& assetsRoot,
                  const std::function<bool(uint64_t frame, Engine& engine)>& afterFrame);

// Exit codes: 0 the replay ran (and matched the recorded hashes, where there are any); 1 its
// state parted from the recording; 2 the file is not a valid replay, or the game's data did not
// load; 3 the trace could not be written.
int PlayReplay(const ReplayRun& run, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace kb::app
