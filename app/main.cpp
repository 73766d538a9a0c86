// kickback: the game. There is no window yet, so it runs headless:
//   kickback                      says so and plays the headless demo on the shipped scene
//   kickback headless [options]   runs a scene for a number of frames (see --help)
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/data_folder.h"
#include "app/headless_runner.h"

namespace {

constexpr int kDemoFrames = 600;

// Scripted play: taps, the start of play and the report at the end.
void AddPlayOptions(CLI::App& headless, kb::app::HeadlessRun& run) {
  headless
      .add_option_function<std::string>(
          "--taps",
          [&run](const std::string& text) {
            std::string error;
            auto script = kb::TapScript::Parse(text, &error);
            if (!script) throw CLI::ValidationError("--taps", error);
            run.taps = std::move(*script);
          },
          "Taps, comma-separated: F (pressed in frame F, released in F+1) or F-G (pressed in F, held "
          "through G, released in G+1), each optionally @X:Y, a screen point in pixels from the "
          "bottom left (default: the screen's centre). Frames count from 1 at launch and run on "
          "across scene reloads")
      ->type_name("LIST");
  headless
      .add_option("--start-at", run.startAt, "Start play at the first frame from F on at which it can start")
      ->type_name("F")
      ->check(CLI::PositiveNumber);
  headless
      .add_option("--report", run.report,
                  "At the end, write one JSON object about the run to FILE (frames, game_seconds, "
                  "wall_seconds, start_frame, level_number, saved_level, level_index, level_state, "
                  "gun_position, shots, bullets_in_flight)")
      ->type_name("FILE");
}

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
  AddPlayOptions(headless, run);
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
  CLI11_PARSE(app, argc, argv);

  if (!headless->parsed())
    std::printf("Kickback has no window yet: playing the headless demo (%d frames of the shipped scene).\n",
                kDemoFrames);
  run.assetsRoot = assets;
  run.dataDir = dataDir.empty() ? kb::app::DefaultDataFolder() : std::filesystem::path(dataDir);
  if (seedOption->count() > 0) run.seed = seed;
  return kb::app::RunHeadless(run);
}
