#pragma once
// The shipped game, headless on a fresh data folder, played through the input queue: by the
// autoplay bot, or by a test's own taps. Frames are counted from 1 as the runner counts them,
// and the game gains focus after its first frame, as it does there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay/level_watch.h"
#include "app/bot/autoplay_bot.h"
#include "support/headless_game.h"

namespace kb::test {

class ShippedGame {
 public:
  using Change = app::LevelWatch::Change;

  explicit ShippedGame(HeadlessOptions options = {});

  // One frame; the bot plays it unless `botPlays` is false (the test taps itself then).
  Change Step(bool botPlays = true);
  // Frames until the change happens; false if it did not within `maxFrames`.
  bool StepUntil(Change wanted, int maxFrames, bool botPlays = true);

  HeadlessGame& game() { return _game; }
  app::AutoplayBot& bot() { return _bot; }
  app::LevelWatch& watch() { return _watch; }
  double gameTime() { return _game.engine().clock().time; }
  uint64_t frame() const { return _frame; }

  // The events of one analytics stand-in's file, in order: "name" or "name {json parameters}".
  std::vector<std::string> Events(const std::string& service, const std::string& operation) const;

 private:
  HeadlessGame _game;
  app::AutoplayBot _bot;
  app::LevelWatch _watch;
  uint64_t _frame = 0;
};

}  // namespace kb::test
