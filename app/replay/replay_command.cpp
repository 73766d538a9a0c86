/*
 * Registers the replay subcommand and binds its options to the caller's ReplayRun. Nothing is
 * played here: main parses, checks parsed() on the returned pointer and hands the filled `run` to
 * PlayReplay, so `run` must outlive the parsing.
 */
#include "app/replay/replay_command.h"

#include <string>

#include "app/command_line.h"

namespace kb::app {

CLI::App* AddReplayCommand(CLI::App& app, ReplayRun& run) {
  CLI::App* replay = app.add_subcommand(
      "replay",
      "Play a recorded run (--record of headless or autoplay) again in a temporary data folder, "
      "comparing the state hash after every 60th frame with the recorded one; prints a progress line and "
      "the result (the hashes with --verbose). Exit code 0 when it matches the recording, "
      "1 when the state parts from it, 2 when the file is not a valid replay or the game's data "
      "did not load, 3 when the trace cannot be written.");
  // Assigned before parsing so that --assets can replace it; done afterwards it would undo the
  // user's choice.
  run.assetsRoot = KB_ASSETS_DIR;
  replay->add_option("file", run.file, "The replay file")->required();
  AddAssetsOption(*replay, run.assetsRoot);
  replay
      ->add_option("--trace", run.trace,
                   "Write what the state hash is made of (every object's placement and velocities, the "
                   "level, cash and clock) as text after each of the first --trace-frames frames: two "
                   "builds' traces of one replay show where their states first part")
      ->check(OutputFilePath());
  // Both bounds are spelled uint64_t because CLI::Range deduces one type from the two; 0 is
  // refused.
  replay->add_option("--trace-frames", run.traceFrames, "Frames the trace covers, from the first")
      ->check(CLI::Range(uint64_t{1}, uint64_t{1000000}));
  return replay;
}

}  // namespace kb::app
