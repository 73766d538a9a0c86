#pragma once
// One level of the shipped game played headless by the autoplay bot, from the level's load to
// its win, for the benchmarks that measure play. Each frame of steady play (in play, neither the
// frame that starts play nor one that ends it: those set things up or tear them down) is told
// with the heap allocations made in it, at malloc: the engine's frame and whatever listens after
// it (as the window's tools do), not the bot's own looking around before it.
//
// Brings in the counting allocator: include it in the benchmark's one source file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/autoplay/level_watch.h"
#include "app/bot/autoplay_bot.h"
#include "app/headless_session.h"
#include "counting_allocator.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "run_folder.h"

namespace kb::bench {

struct BotLevelHooks {
  // On the run's data folder, before the game starts on it.
  std::function<void(const std::filesystem::path& data)> beforeStart;
  // Once the first scene is loaded.
  std::function<void(Engine&)> started;
  // After each frame, counted with it.
  std::function<void(Engine&)> afterFrame;
  // Each frame of steady play: its number (from 1) and the allocations made in it.
  std::function<void(uint64_t frame, long allocations)> steadyFrame;
};

struct BotLevelRun {
  std::string error;       // empty: the bot won
  double wallSeconds = 0;  // from the start of the game to the win
  double gameSeconds = 0;
};

inline BotLevelRun PlayLevelWithBot(const std::string& folderPrefix, int level,
                                    const BotLevelHooks& hooks = {}) {
  constexpr float kFrameSeconds = 1.0f / 60.0f;
  constexpr uint64_t kMaxFrames = 60 * 60 * 5;
  BotLevelRun run;
  RunFolder data(folderPrefix);
  PrefsStore(data.path()).SetInt("UserLevel", level);
  if (hooks.beforeStart) hooks.beforeStart(data.path());
  const auto started = std::chrono::steady_clock::now();
  app::HeadlessSession session({KB_ASSETS_DIR, data.path(), 1u, ""});
  if (!session.ok()) {
    run.error = session.error();
    return run;
  }
  if (hooks.started) hooks.started(session.engine());
  app::AutoplayBot bot;
  app::LevelWatch watch;
  bool won = false;
  while (!won && session.frames() < kMaxFrames) {
    bot.BeforeFrame(session.frames() + 1);
    const bool inPlay = watch.state() == LevelState::InPlay;
    const long before = allocations.load();
    if (!session.Step(kFrameSeconds)) break;
    const app::LevelWatch::Change change = watch.AfterFrame();
    if (hooks.afterFrame) hooks.afterFrame(session.engine());
    const long counted = allocations.load() - before;
    if (inPlay && change == app::LevelWatch::Change::None && hooks.steadyFrame)
      hooks.steadyFrame(session.frames(), counted);
    won = change == app::LevelWatch::Change::Won;
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.gameSeconds = session.engine().clock().time;
  if (!won) run.error = "the bot did not win level " + std::to_string(level);
  return run;
}

}  // namespace kb::bench
