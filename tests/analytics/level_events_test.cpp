// The shipped scene reports its level events to the real local services, in their files.
#include <gmock/gmock.h>

#include <fstream>

#include "game/LevelManager.h"
#include "platform/services/analytics/call_log.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

using analytics::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Calls of one operation in a service's file, as compact JSON without their time.
std::vector<std::string> FileCalls(const std::filesystem::path& dataDir, const char* service,
                                   const char* operation) {
  // Reads analytics/<service>.jsonl line by line. If the file cannot be opened, the first getline
  // fails and the result is empty, so a silent service shows up as a mismatch in the caller's
  // expectation.
  std::ifstream in(dataDir / "analytics" / (std::string(service) + ".jsonl"));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    Json call = Json::parse(line);
    // The time changes from run to run, so it goes before dump() and the rest can be compared as
    // exact text.
    call.erase("time");
    // Calls stay in file order, which the ElementsAre checks below depend on.
    if (call["operation"] == operation) out.push_back(call.dump());
  }
  return out;
}

// Matches anywhere in the dumped text, keys included: "level_ with its opening quote also catches
// a call that only carries a level_number parameter.
std::vector<std::string> Named(const std::vector<std::string>& calls, const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.find(part) != std::string::npos) out.push_back(c);
  return out;
}

TEST(LevelEvents, ShippedSceneReportsLevelsWithTheirParametersInOrder) {
  TempDir data;
  {
    // The block destroys the game before its files are read and before a second game opens the
    // same folder.
    HeadlessOptions options;
    options.dataDir = data.path();
    HeadlessGame game(options);
    ASSERT_TRUE(game.LoadScene("scenes/game.json"));
    game.StepFrames(2);
    ASSERT_TRUE(LevelManager::instance);
    LevelManager::instance->StartLevelPlay();  // at 2/60 s
    game.StepSeconds(3.0f);                    // won at 3 s and 2/60: 3 - 2/60 s taken
    LevelManager::instance->LevelCompleted(2);
    // Failing right after completing shows which values have moved on: level_number is already 2
    // while id is still 0.
    LevelManager::instance->LevelFailed();
  }
  const auto events = FileCalls(data.path(), "event_analytics", "custom_event");
  EXPECT_THAT(Named(events, "launch_first_time"),
              ElementsAre(R"({"operation":"custom_event","event_name":"launch_first_time"})"));
  EXPECT_THAT(
      Named(events, "\"level_"),
      ElementsAre(
          R"({"operation":"custom_event","event_name":"level_start","parameters":{"id":0,"level_number":1}})",
          R"({"operation":"custom_event","event_name":"level_completed","parameters":{"id":0,"level_number":1,"time_taken":2.9666667}})",
          R"({"operation":"custom_event","event_name":"level_failed","parameters":{"id":0,"level_number":2}})"));
  // The second service gets the same three moments as strings: id, level number and, on completion
  // only, the time taken.
  EXPECT_THAT(
      FileCalls(data.path(), "game_analytics", "progression_event"),
      ElementsAre(
          R"({"operation":"progression_event","status":"start","progression01":"0","progression02":"1"})",
          R"({"operation":"progression_event","status":"complete","progression01":"0","progression02":"1","progression03":"2.9666667"})",
          R"({"operation":"progression_event","status":"fail","progression01":"0","progression02":"2"})"));

  // The next launch on the same data: the next level, and no first launch.
  {
    HeadlessOptions options;
    options.dataDir = data.path();
    HeadlessGame game(options);
    ASSERT_TRUE(game.LoadScene("scenes/game.json"));
    game.StepFrames(2);
  }
  // The file now holds both launches, so one launch_first_time in total means the second launch
  // added none, and back() is the newest level_start. It arrives without StartLevelPlay being
  // called in this launch.
  const auto again = FileCalls(data.path(), "event_analytics", "custom_event");
  EXPECT_EQ(Named(again, "launch_first_time").size(), 1u);
  EXPECT_EQ(
      Named(again, "level_start").back(),
      R"({"operation":"custom_event","event_name":"level_start","parameters":{"id":1,"level_number":2}})");
}

}  // namespace
}  // namespace kb::test
