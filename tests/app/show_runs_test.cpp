// Scripted runs of level 1 on the shipped game and its tuning, on a fresh data folder each: a tap
// list that kills a character, and one that strikes a multiplier block and wins the level. A
// change to the course, the characters or the gun's tuning that loses either shows up here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

struct ShowRun {
  nlohmann::json report;
  std::string events;  // the event-analytics service's file
};

ShowRun PlayLevelOne(const std::string& taps) {
  TempDir data;
  const auto report = data / "report.json";
  const Outcome run =
      RunKickback({"headless", "--frames", "1800", "--seed", "3", "--data-dir", data.path().string(),
                   "--start-at", "10", "--taps", taps, "--report", report.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return {nlohmann::json::parse(ReadFile(report), nullptr, false),
          ReadFile(data / "analytics" / "event_analytics.jsonl")};
}

TEST(ShowRuns, ATapListThatKillsACharacterOnLevelOne) {
  const ShowRun run = PlayLevelOne("305,343,362,426,494");
  ASSERT_TRUE(run.report.is_object()) << run.report;
  EXPECT_EQ(run.report["level_number"], 1);
  EXPECT_GE(run.report["kills"].get<int>(), 1) << run.report;
  EXPECT_GT(run.report["cash_per_level"].get<int>(), 0) << run.report;
  EXPECT_EQ(run.report["level_state"], "InPlay") << "the level goes on";
}

TEST(ShowRuns, ATapListThatStrikesAMultiplierBlockAndWinsLevelOne) {
  const ShowRun run = PlayLevelOne("375,453,535,600,630");
  ASSERT_TRUE(run.report.is_object()) << run.report;
  EXPECT_EQ(run.report["level_number"], 1);
  EXPECT_GT(run.report["multiplier"].get<int>(), 0) << run.report;
  EXPECT_EQ(run.report["level_state"], "Ended") << run.report;
  EXPECT_EQ(run.report["saved_level"], 2) << "the next level is saved";
  EXPECT_NE(run.events.find("\"level_completed\""), std::string::npos) << run.events;
}

}  // namespace
}  // namespace kb::test
