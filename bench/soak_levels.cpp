// Soak: the shipped game played headless level after level, watching memory. Each level is
// started, completed on a multiplier and continued through the reward panel, as the player's
// buttons would, and the scene reloads with the next level. Resident memory is read after
// level 100 and after the last level, beside the bytes held from malloc; the run fails when the
// last is 1% or more above the first, or when the number of live objects keeps growing.
//
//   build/bench/bench/soak_levels                1,000 levels (a few minutes)
//   build/bench/bench/soak_levels 200            fewer
//
// The levels are completed by calling the interface's operations, not by aiming and shooting:
// it soaks level assembly, scene reloads, the reward flow and the services, not the gun.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/process_memory.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/engine.h"
#include "platform/engine/core.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFramesPerStep = 60 * 60;  // a minute of game time for any one step

using kb::bench::HeldKilobytes;
using kb::bench::ResidentKilobytes;

size_t LiveObjects(kb::Engine& engine) {
  return kb::internal::Core::StateOf(engine).objects.size();
}

// Frames until `done` holds; false (and says so) after a minute of game time without it.
template <class Done>
bool StepUntil(kb::Engine& engine, const char* what, Done&& done) {
  for (int i = 0; i < kMaxFramesPerStep; ++i) {
    if (done()) return true;
    engine.Frame(kFrame);
    if (!engine.lastLoadResult().ok()) break;
  }
  if (done()) return true;
  std::fprintf(stderr, "soak_levels: waited in vain for %s%s\n", what, engine.lastLoadResult().error.c_str());
  return false;
}

// The start button; without the interface in the scene, what it calls.
void Start() {
  if (UIManager::Instance) return UIManager::Instance->StartGameplay();
  LevelManager::instance->StartLevelPlay();
  if (GameManager::Instance) GameManager::Instance->StartGameplay();
}

// The reward panel's continue button and the end of the cash animation; without them in the
// scene, the reload they lead to.
void Continue() {
  UIManager* ui = UIManager::Instance.Get();
  if (!ui) return kb::SceneManager::LoadScene(0);
  ui->ContinueRewardPanel();
  if (!ui->currencyCollector) ui->CashCollectionCompleted();
}

bool PlayOneLevel(kb::Engine& engine) {
  LevelManager* level = nullptr;
  engine.Frame(kFrame);  // the level is assembled on the scene's first frame
  if (!StepUntil(engine, "the level to be ready", [&] {
        level = LevelManager::instance.Get();
        return level && level->currentLevelState == LevelState::ToBeStarted;
      }))
    return false;
  Start();
  for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
  level->LevelCompleted(2);
  if (level->currentLevelState != LevelState::Ended) {
    std::fprintf(stderr, "soak_levels: the level did not end (state %d)\n",
                 static_cast<int>(level->currentLevelState));
    return false;
  }
  Continue();
  // The scene reloads: a new level manager takes over.
  return StepUntil(engine, "the next level's scene",
                   [&] { return LevelManager::instance.Get() && LevelManager::instance.Get() != level; });
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (levels < 100) {
    std::fprintf(stderr, "soak_levels: at least 100 levels\n");
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "kb-soak-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("soak_levels: mkdtemp");
    return 1;
  }
  int failed = 0;
  {
    kb::EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = pattern;
    options.seed = 1;
    options.headless = true;
    kb::Engine engine(options);
    if (!engine.settingsError().ok() || !engine.LoadSceneNow(0).ok()) return 2;
    long rssAt100 = 0;
    size_t objectsAt100 = 0;
    std::printf("%8s %14s %12s %12s\n", "level", "resident (KB)", "held (KB)", "objects");
    for (int played = 1; played <= levels; ++played) {
      if (!PlayOneLevel(engine)) {
        std::fprintf(stderr, "soak_levels: level %d did not complete and reload\n", played);
        failed = 1;
        break;
      }
      if (played % 100 != 0 && played != levels) continue;
      const long resident = ResidentKilobytes();
      const size_t objects = LiveObjects(engine);
      std::printf("%8d %14ld %12ld %12zu\n", played, resident, HeldKilobytes(), objects);
      std::fflush(stdout);
      if (played == 100) {
        rssAt100 = resident;
        objectsAt100 = objects;
      } else if (played == levels) {
        const double growth =
            100.0 * static_cast<double>(resident - rssAt100) / static_cast<double>(rssAt100);
        std::printf("resident memory from level 100 to %d: %+.2f%% (goal: under 1%%)\n", played, growth);
        if (growth >= 1.0) failed = 1;
        if (objects > objectsAt100) {
          std::printf("live objects grew from %zu to %zu\n", objectsAt100, objects);
          failed = 1;
        }
      }
    }
    engine.Shutdown();
  }
  std::error_code ec;
  fs::remove_all(pattern, ec);
  return failed;
}
