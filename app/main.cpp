// kickback: the game. There is no window yet, so it runs headless:
//   kickback                      says so and plays the headless demo on the shipped scene
//   kickback headless [options]   runs a scene for a number of frames (see --help)
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/data_folder.h"
#include "app/headless_runner.h"
#include "app/replay/replay_command.h"

namespace {

constexpr int kDemoFrames = 600;

void AddHeadlessOptions(CLI::App& headless, kb::app::HeadlessRun& run, std::string& assets,
                        std::string& dataDir, uint32_t& seed, CLI::Option*& seedOption) {
  headless.add_option("--scene", run.scene,
                      "Scene file, relative to the assets folder, e.g. scenes/game.json "
                      "(default: the first scene of the project's scene list)");
  headless.add_option("--frames", run.frames, "Frames to run, each 1/60 s of real time")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  seedOption =
      headless.add_option("--seed", seed, "Seed of the shared random generator (default: from the clock)");
  headless.add_option("--data-dir", dataDir,
                      "The player's data folder: preferences, service logs "
                      "(default: $XDG_DATA_HOME/kickback or ~/.local/share/kickback)");
  headless.add_option("--assets", assets, "The assets folder (scenes/, templates/, settings/)")
      ->check(CLI::ExistingDirectory)
      ->capture_default_str();
  headless.add_option("--record", run.recordFile,
                      "Write a replay of the run to this file (see the replay command)");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Kickback: a one-finger 3D shooting game. Without a command it plays the headless demo.",
               "kickback"};
  app.require_subcommand(0, 1);

  kb::app::HeadlessRun run;
  run.frames = kDemoFrames;
  std::string assets = KB_ASSETS_DIR, dataDir;
  uint32_t seed = 0;
  CLI::Option* seedOption = nullptr;
  CLI::App* headless =
      app.add_subcommand("headless",
                         "Run a scene without a window for a number of frames, then quit cleanly. "
                         "Exit code 0, or 2 when the scene fails to load.");
  AddHeadlessOptions(*headless, run, assets, dataDir, seed, seedOption);
  kb::app::ReplayRun replayRun;
  CLI::App* replay = kb::app::AddReplayCommand(app, replayRun);
  CLI11_PARSE(app, argc, argv);
  if (replay->parsed()) return kb::app::PlayReplay(replayRun);

  if (!headless->parsed())
    std::printf("Kickback has no window yet: playing the headless demo (%d frames of the shipped scene).\n",
                kDemoFrames);
  run.assetsRoot = assets;
  run.dataDir = dataDir.empty() ? kb::app::DefaultDataFolder() : std::filesystem::path(dataDir);
  if (seedOption->count() > 0) run.seed = seed;
  return kb::app::RunHeadless(run);
}
