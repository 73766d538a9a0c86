/*
 * Registers the check-levels subcommand and binds its options to the fields of `run`, which
 * parsing fills in place. Once main has parsed, it asks `command` whether it was chosen and calls
 * Run(). The parser keeps references into this object, so it must stay where it is from Add()
 * until parsing ends.
 */
#include "app/levelcheck/level_check_command.h"

#include "app/command_line.h"

namespace kb::app {

void LevelCheckCommand::Add(CLI::App& app) {
  command = app.add_subcommand(
      "check-levels",
      "Prove that every catalogue level can be won: the bot plays each level in a temporary data folder "
      "of its own, the game seeded with the level's number, trying a new playing style per attempt, and "
      "the fewest taps of a win are reported. Exit code 0 when every level was won, 1 naming each level "
      "that was not won within the budget, 2 when the game's data did not load, 3 when the solutions "
      "cannot be written.");
  run.assetsRoot = KB_ASSETS_DIR;
  // The help's default is read from the field at this point, so it follows LevelCheckRun's
  // initialisers: 1 here, 40 for the budget.
  command->add_option("--seed", run.seed, "Seed of the search (the styles tried)")
      ->check(WholeNumber(0, UINT32_MAX))
      ->capture_default_str();
  command->add_option("--budget", run.budget, "Attempts per level")
      ->check(WholeNumber(1, 10000))
      ->capture_default_str();
  AddAssetsOption(*command, run.assetsRoot);
  command
      ->add_option("--write-solutions", run.solutionsFile,
                   "Write the winning taps of each level to this file (replays, one per level)")
      ->type_name("FILE")
      ->check(OutputFilePath());
  // Repeats gather in the vector: --level 3 --level 7 checks those two. Without the option it
  // stays empty, which means the whole catalogue.
  command
      ->add_option("--level", run.only,
                   "Check only this level number, 1 or more (may be given more than once); a number past "
                   "the catalogue plays the entry it wraps to, as the game does")
      ->check(WholeNumber(1, INT32_MAX));
}

}  // namespace kb::app
