#pragma once
// `kickback replay FILE`: plays a recorded run again in a temporary data folder that starts as
// the recorded run's did, prints the state hash after every 60th frame, and compares the hashes
// with the recorded ones.
#include <cstdio>
#include <filesystem>

namespace kb::app {

struct ReplayRun {
  std::filesystem::path file;
  std::filesystem::path assetsRoot;
};

// Exit codes: 0 the replay ran (and matched the recorded hashes, where there are any); 1 its
// state parted from the recording; 2 the file is not a valid replay, or the game's data did not
// load.
int PlayReplay(const ReplayRun& run, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace kb::app
