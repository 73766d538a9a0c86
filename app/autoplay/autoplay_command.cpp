/*
 * Ties the autoplay subcommand's options to a run description and carries it out. Add must come
 * before Run, with the parsing between them, since Run asks the seed option whether it was given.
 */
#include "app/autoplay/autoplay_command.h"

#include "app/command_line.h"

namespace kb::app {

// The parser writes straight into this object's members, so the object must stay alive and in
// place from here until parsing is done.
void AutoplayCommand::Add(CLI::App& app) {
  command = app.add_subcommand(
      "autoplay",
      "The bot plays the shipped game headless, through taps only, until N levels are won; a failed "
      "level is played again. Prints a progress line, then a table of the levels and the real-time "
      "factor. Exit code 0 when every level was won, 1 when one was not won within its attempts, 2 when "
      "the game's data did not load, 3 when the replay cannot be written.");
  // Set before the assets option is added, so it holds unless the command line replaces it.
  run.assetsRoot = KB_ASSETS_DIR;
  command->add_option("--levels", run.levels, "Levels to win")->required()->check(WholeNumber(1, 100000));
  seedOption =
      command->add_option("--seed", seed, "Seed of the shared random generator (default: from the clock)")
          ->check(WholeNumber(0, UINT32_MAX));
  command
      ->add_option("--data-dir", dataDir,
                   "The data folder to play in (default: a temporary one, so the player's own progress "
                   "stays as it is)")
      ->check(DataFolderPath());
  AddAssetsOption(*command, run.assetsRoot);
  command->add_option("--record", run.recordFile, "Write a replay of the run to this file")
      ->type_name("FILE")
      ->check(OutputFilePath());
  command->add_option("--max-attempts", run.maxAttempts, "Attempts per level before giving up")
      ->check(WholeNumber(1, 1000))
      ->capture_default_str();
}

int AutoplayCommand::Run() {
  // Zero is a valid seed, so the option's count, not its value, tells whether one was given.
  if (seedOption->count() > 0) run.seed = seed;
  if (!dataDir.empty()) run.dataDir = dataDir;
  const AutoplayResult result = RunAutoplay(run);
  if (!result.failure.empty()) std::fprintf(stderr, "kickback autoplay: %s\n", result.failure.c_str());
  return result.exitCode;
}

}  // namespace kb::app
