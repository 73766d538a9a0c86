// kickback: the game.
//   kickback                        opens the window and plays; without a display it says so
//                                   and plays the headless demo on the shipped scene
//   every command writes the engine log to <data>/logs/kickback.log (--verbose: the console too)
//   kickback headless [options]     runs a scene for a number of frames (see --help)
//   kickback screenshot [options]   runs like headless and writes the last frame as a PNG
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_command.h"
#include "app/command_line.h"
#include "app/console/run_log.h"
#include "app/data_folder.h"
#include "app/headless_runner.h"
#include "app/levelcheck/level_check_command.h"
#include "app/replay/replay_command.h"
#ifndef KB_NO_WINDOW  // the headless runner under node has no window
#include "app/window_presenter.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Mesa's drivers and the desktop libraries a window loads (the bus, the shader compiler) keep
// allocations for as long as they are loaded: not the game's to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:kms_swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libGLX_mesa.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libdbus-1.so\n";
}
#endif

namespace {

// Stands as the default of --frames too, since main puts it into the run before the options are
// added: 600 frames of 1/60 s are 10 seconds of play.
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
          "through G, released in G+1), each optionally @X:Y, a point of the engine's screen in pixels "
          "from the bottom left (1080 x 1920 as shipped, whatever size a screenshot is drawn at; "
          "default: the screen's centre). Frames count from 1 at launch and run on across scene "
          "reloads")
      ->type_name("LIST");
  headless
      .add_option(
          "--start-at", run.startAt,
          "Start play with a tap on the start button at the first frame from F on at which it can be hit")
      ->type_name("F")
      ->check(kb::app::WholeNumber(1, INT32_MAX));
  headless
      .add_option("--report", run.report,
                  "At the end, write one JSON object about the run to FILE (frames, game_seconds, "
                  "wall_seconds, start_frame, level_number, saved_level, level_index, level_state, "
                  "gun_position, gun_barrel_angle, shots, bullets_in_flight, kills, cash_per_level, "
                  "multiplier, panel, "
                  "ads: interstitials_shown, rewarded_shown, app_open_shown, banner_showing)")
      ->type_name("FILE")
      ->check(kb::app::OutputFilePath());
}

void AddHeadlessOptions(CLI::App& headless, kb::app::HeadlessRun& run, std::string& assets,
                        std::string& dataDir, uint32_t& seed, CLI::Option*& seedOption) {
  headless.add_option("--scene", run.scene,
                      "Scene file, relative to the assets folder, e.g. scenes/game.json "
                      "(default: the first scene of the project's scene list)");
  headless
      .add_option("--frames", run.frames,
                  "Frames to run, each a fixed 1/60 s step of game time (not of the wall clock: a "
                  "headless run goes as fast as the machine allows)")
      ->check(kb::app::WholeNumber(0, INT32_MAX))
      ->capture_default_str();
  seedOption =
      headless.add_option("--seed", seed, "Seed of the shared random generator (default: from the clock)")
          ->check(kb::app::WholeNumber(0, UINT32_MAX));
  headless
      .add_option("--data-dir", dataDir,
                  "The player's data folder: preferences, service logs "
                  "(default: $XDG_DATA_HOME/kickback or ~/.local/share/kickback)")
      ->check(kb::app::DataFolderPath());
  kb::app::AddAssetsOption(headless, assets);
  headless
      .add_option("--record", run.recordFile,
                  "Write a replay of the run to this file (see the replay command)")
      ->type_name("FILE")
      ->check(kb::app::OutputFilePath());
  headless
      .add_option("--connectivity-url", run.connectivityUrl,
                  "Address the ad controller's connectivity check requests for real (https://, or "
                  "http:// to 127.0.0.1); without it a headless run's check is answered by the simulated "
                  "ad network")
      ->check(CLI::Validator(kb::app::CheckConnectivityUrl, "URL"));
  AddPlayOptions(headless, run);
}

struct ScreenshotOptions {
  std::string out;
  std::string size = "540x960";
  bool physicsView = false;
  bool inspector = false;
};

void AddScreenshotOptions(CLI::App& screenshot, ScreenshotOptions& shot) {
  screenshot.add_option("--out", shot.out, "The PNG file to write")
      ->required()
      ->type_name("FILE")
      ->check(kb::app::OutputFilePath());
  screenshot.add_option("--size", shot.size, "The picture's size in pixels, WIDTHxHEIGHT")
      ->check(CLI::Validator(
          [](std::string& text) {
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(text.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 16 || h < 16 ||
                w > 8192 || h > 8192)
              return std::string("expected WIDTHxHEIGHT, each 16 to 8192, e.g. 540x960");
            return std::string();
          },
          "WIDTHxHEIGHT"))
      ->capture_default_str();
  screenshot.add_flag("--physics-view", shot.physicsView,
                      "Draw the level makers' physics view (F2 of kickback --dev) over the picture");
  screenshot.add_flag("--inspector", shot.inspector,
                      "Draw the level makers' inspector (F1 of kickback --dev), the gun selected, over the "
                      "picture");
}

#ifndef KB_NO_WINDOW
// Mesa's software GL leaves allocations behind and is unloaded with the window, so by the time
// the leak check runs at exit its frames have no module left to be suppressed by. A sanitizer
// build keeps the graphics libraries loaded to the end of the process (the leak check then names
// them, and the list above suppresses them), and leaves the check itself at exit, when the
// driver's threads are gone: a check while they run can bring the leak checker down.
void KeepGraphicsLibrariesLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* path = info->dlpi_name;
        if (!path || !*path) return 0;
        for (const char* name :
             {"/dri/", "libgallium", "libLLVM", "libGLX_mesa", "libEGL_mesa", "libdbus-1"}) {
          if (std::strstr(path, name)) {
            // Already loaded: this only marks it never to be unloaded.
            dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
          }
        }
        return 0;
      },
      nullptr);
#endif
}
#endif

int RunScreenshot(kb::app::HeadlessRun run, const ScreenshotOptions& shot) {
#ifdef KB_NO_WINDOW
  (void)run;
  (void)shot;
  std::fprintf(stderr,
               "kickback screenshot: this build draws nothing; the desktop build takes screenshots\n");
  return 1;
#else
  kb::render::WindowOptions window;
  std::sscanf(shot.size.c_str(), "%dx%d", &window.width, &window.height);
  window.offscreen = true;
  window.vsync = false;
  kb::app::WindowParts parts;
  std::string error;
  if (!parts.Open(window, &error)) {
    std::fprintf(stderr, "kickback: cannot draw the screenshot: %s\n", error.c_str());
    return 1;
  }
  KeepGraphicsLibrariesLoaded();
  kb::app::ScreenshotPresenter presenter(std::move(parts), shot.out, shot.physicsView, shot.inspector);
  run.presenter = &presenter;
  return kb::app::RunHeadless(run);
#endif
}

// The window, or the headless demo when there is no display to open it on.
int RunWindowOrDemo(kb::app::HeadlessRun run, [[maybe_unused]] bool dev) {
#ifdef KB_NO_WINDOW
  return kb::app::RunHeadless(run);
#else
  kb::app::WindowParts parts;
  std::string error;
  if (!parts.Open(kb::render::WindowOptions{}, &error)) {
    std::printf(
        "Kickback cannot open its window because %s, so it plays the headless demo: %d frames of "
        "the shipped scene.\n",
        error.c_str(), run.frames);
    return kb::app::RunHeadless(run);
  }
  std::optional<kb::devtools::DevToolsOptions> tools;
  if (dev) tools = kb::devtools::DevToolsOptions{run.dataDir, run.scene, nullptr, run.assetsRoot, nullptr};
  KeepGraphicsLibrariesLoaded();
  kb::app::WindowPresenter presenter(std::move(parts), std::move(tools));
  run.presenter = &presenter;
  run.frames = -1;
  return kb::app::RunHeadless(run);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Kickback: a one-finger 3D shooting game. Without a command it opens the game's window and "
      "plays; where there is no display it says so and plays the headless demo (" +
          std::to_string(kDemoFrames) + " frames of the shipped scene).",
      "kickback"};
  app.require_subcommand(0, 1);
  bool verbose = false;
  kb::app::AddVerboseOption(app, verbose);
  bool dev = false;
  app.add_flag("--dev", dev,
               "Open the window with the level makers' tools: F1 shows and hides the inspector (the "
               "scene's objects with their fields editable, the engine's state; a click in the scene "
               "selects), F5 pauses and resumes, F6 steps one frame; the flight recorder keeps the run "
               "since launch, F9 writes it to <data>/recordings/ (play it with the replay command); a "
               "saved edit under the assets folder (--assets) reloads the scene within a second, keeping "
               "the level and the preferences. The game plays as without it, its game time stepping "
               "1/60 s each frame");

  kb::app::HeadlessRun run;
  run.frames = kDemoFrames;
  std::string assets = KB_ASSETS_DIR, dataDir;
  // The window's own; each command takes its --assets after its name.
  CLI::Option* windowAssets = kb::app::AddAssetsOption(app, assets);
  uint32_t seed = 0;
  CLI::Option* seedOption = nullptr;
  CLI::App* headless =
      app.add_subcommand("headless",
                         "Run a scene without a window for a number of frames, then quit cleanly. "
                         "Exit code 0, 2 when the scene fails to load, 3 when --report or --record cannot be "
                         "written.");
  AddHeadlessOptions(*headless, run, assets, dataDir, seed, seedOption);
  CLI::App* screenshot = app.add_subcommand(
      "screenshot",
      "Run the game as headless does (fixed 1/60 s frames, so the same options give the same picture) and "
      "write the last frame as a PNG. Draws offscreen: no display needed. Exit code 0, 1 when the picture "
      "cannot be made, 2 when the scene fails to load, 3 when it cannot be written.");
  ScreenshotOptions shot;
  CLI::Option* shotSeedOption = nullptr;
  AddHeadlessOptions(*screenshot, run, assets, dataDir, seed, shotSeedOption);
  AddScreenshotOptions(*screenshot, shot);
  kb::app::ReplayRun replayRun;
  CLI::App* replay = kb::app::AddReplayCommand(app, replayRun);
  kb::app::AutoplayCommand autoplay;
  autoplay.Add(app);
  kb::app::LevelCheckCommand checkLevels;
  checkLevels.Add(app);
  for (CLI::App* command : app.get_subcommands({})) kb::app::AddVerboseOption(*command, verbose);
  if (const int code = kb::app::ParseOrExit(app, argc, argv); code >= 0) return code;
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  if (windowAssets->count() > 0 && !parsed.empty()) {
    // Said rather than dropped: the command would play the default assets.
    std::fprintf(
        stderr,
        "kickback: --assets before the command's name is the window's; give it after \"%s\" (see --help)\n",
        parsed.front()->get_name().c_str());
    return kb::app::kExitUsage;
  }

  run.assetsRoot = assets;
  run.dataDir = dataDir.empty() ? kb::app::DefaultDataFolder() : std::filesystem::path(dataDir);
  // The tools play in folders of their own; their log goes where the player's would.
  std::filesystem::path logFolder = run.dataDir;
  if (autoplay.command->parsed() && !autoplay.dataDir.empty()) logFolder = autoplay.dataDir;
  const kb::app::RunLog log(logFolder, verbose, parsed.empty() ? "" : parsed.front()->get_name());
  replayRun.verbose = verbose;
  if (replay->parsed()) return kb::app::PlayReplay(replayRun);
  if (autoplay.command->parsed()) return autoplay.Run();
  if (checkLevels.command->parsed()) return checkLevels.Run();

  if (seedOption->count() > 0 || shotSeedOption->count() > 0) run.seed = seed;
  if (screenshot->parsed()) {
    if (run.frames < 1) {
      std::fprintf(stderr, "kickback screenshot: --frames must be at least 1\n");
      return kb::app::kExitUsage;
    }
    return RunScreenshot(run, shot);
  }
  if (headless->parsed()) return kb::app::RunHeadless(run);
  return RunWindowOrDemo(run, dev);
}
