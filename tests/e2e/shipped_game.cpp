/*
 * Drives the real scene one frame at a time and tells the caller what each frame changed. A step
 * lets the bot queue its input, runs the frame, then asks the watch for the change, so input
 * always comes before the frame that reads it. Recorded events are read back from the JSON lines
 * the game writes to its data folder.
 */
#include "shipped_game.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace kb::test {

ShippedGame::ShippedGame(HeadlessOptions options) : _game(std::move(options)) {
  // A constructor cannot use the ASSERT macros, so a failed load is recorded as a non-fatal
  // failure and construction goes on.
  const ::testing::AssertionResult loaded = _game.LoadScene(0);
  EXPECT_TRUE(loaded) << loaded.message();
}

ShippedGame::Change ShippedGame::Step(bool botPlays) {
  ++_frame;
  if (botPlays) _bot.BeforeFrame(_frame);
  _game.StepFrames(1);
  if (_frame == 1) _game.Focus(true);
  return _watch.AfterFrame();
}

bool ShippedGame::StepUntil(Change wanted, int maxFrames, bool botPlays) {
  for (int i = 0; i < maxFrames; ++i)
    if (Step(botPlays) == wanted) return true;
  return false;
}

std::vector<std::string> ShippedGame::Events(const std::string& service, const std::string& operation) const {
  std::vector<std::string> events;
  std::ifstream in(_game.dataDir() / "analytics" / (service + ".jsonl"));
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, a line that does not parse comes back as discarded and is skipped.
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_discarded() || entry.value("operation", "") != operation) continue;
    // The name falls back to `status` for entries without `event_name`, which gives texts such as
    // "start 0/1".
    std::string text = entry.value("event_name", entry.value("status", std::string()));
    if (entry.contains("parameters")) text += " " + entry["parameters"].dump();
    if (entry.contains("progression01"))
      text += " " + entry.value("progression01", "") + "/" + entry.value("progression02", "");
    events.push_back(text);
  }
  return events;
}

}  // namespace kb::test
