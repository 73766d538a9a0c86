/*
 * Covers how analytics settings are read from JSON text and from files. ParseSettings returns an
 * empty string on success, and otherwise a message with the file, the place and the problem,
 * leaving the settings object as it was. LoadSettings finds its file through the running engine's
 * assets folder, logs a problem and hands back defaults. Whole messages are compared, so a change
 * in wording or position shows up here.
 */
#include "platform/services/analytics/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/engine_core.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::analytics {
namespace {

// Serves only as the label in messages, since the text to parse is passed separately.
constexpr const char* kPath = "assets/settings/game_analytics.json";

TEST(GameAnalyticsSettings, ReadsKeysAndRemoteConfiguration) {
  GameAnalyticsSettings s;
  const std::string error = ParseSettings(
      R"({"gameKey":"g1","secretKey":"s1","remoteConfigs":{"ready":true,"values":{"CrossPromo":"on"}}})",
      kPath, s);
  ASSERT_EQ(error, "");
  EXPECT_EQ(s.gameKey, "g1");
  EXPECT_EQ(s.secretKey, "s1");
  EXPECT_TRUE(s.remoteConfigsReady);
  EXPECT_EQ(s.remoteConfigs.dump(), R"({"CrossPromo":"on"})");

  GameAnalyticsSettings defaults;
  ASSERT_EQ(ParseSettings("{}", kPath, defaults), "");
  EXPECT_FALSE(defaults.remoteConfigsReady) << "no configuration: not ready";
}

TEST(GameAnalyticsSettings, BadInputNamesFileAndPlaceAndChangesNothing) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Columns count from 1 and point to where the trouble starts. In the nesting case the outer
  // object is level 1 and the text before the brackets takes 18 columns. The 127th bracket, at
  // column 145, reaches level 128, and the next one, at 146, is refused. Without a limit, a
  // recursive parser could run out of stack on 100000 brackets.
  const Case cases[] = {
      {R"({"gameKey": 5})", "assets/settings/game_analytics.json: /gameKey: expected text"},
      {R"({"remoteConfigs": {"ready": "yes"}})",
       "assets/settings/game_analytics.json: /remoteConfigs/ready: expected true or false"},
      {R"({"remoteConfigs": {"values": {"CrossPromo": 1}}})",
       "assets/settings/game_analytics.json: /remoteConfigs/values/CrossPromo: expected text"},
      {R"({"remoteConfigs": {"values": []}})",
       "assets/settings/game_analytics.json: /remoteConfigs/values: expected an object"},
      {R"({"remoteConfigs": 3})", "assets/settings/game_analytics.json: /remoteConfigs: expected an object"},
      {R"({"gamekey": "x"})", "assets/settings/game_analytics.json: /gamekey: unknown setting"},
      {R"({"remoteConfigs": {"Ready": true}})",
       "assets/settings/game_analytics.json: /remoteConfigs/Ready: unknown setting"},
      {R"([1])", "assets/settings/game_analytics.json: /: expected an object"},
      {R"({"gameKey": )",
       "assets/settings/game_analytics.json: line 1, column 13: invalid JSON: syntax error while parsing "
       "value - unexpected end of input; expected '[', '{', or a literal"},
      {R"({"remoteConfigs": {"values": {"A": "1"}}, "gameKey": -1e400})",
       "assets/settings/game_analytics.json: line 1, column 54: number out of range: -1e400"},
      {R"({"gameKey": "a",
  "gameKey": "b"})",
       "assets/settings/game_analytics.json: line 2, column 3: duplicate key \"gameKey\""},
      {R"({"remoteConfigs": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "assets/settings/game_analytics.json: line 1, column 146: nested deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    GameAnalyticsSettings s;
    // A marker that has to survive each failure. In the duplicate case the first gameKey is well
    // formed, so a parser that filled s while reading would overwrite it with "a".
    s.gameKey = "kept";
    EXPECT_EQ(ParseSettings(c.text, kPath, s), c.error) << c.text.substr(0, 80);
    EXPECT_EQ(s.gameKey, "kept");
    EXPECT_FALSE(s.remoteConfigsReady);
  }
}

TEST(MobileAnalyticsSettings, DependencyStatusMustBeAKnownName) {
  MobileAnalyticsSettings s;
  EXPECT_EQ(ParseSettings(R"({"dependencyStatus":"UnavailableUpdating"})", "m.json", s), "");
  EXPECT_EQ(s.dependencyStatus, "UnavailableUpdating");
  // Names are matched exactly, and the status from the successful parse must outlive this failed
  // one.
  EXPECT_EQ(ParseSettings(R"({"dependencyStatus":"available"})", "m.json", s),
            "m.json: /dependencyStatus: unknown status \"available\"");
  EXPECT_EQ(s.dependencyStatus, "UnavailableUpdating");
}

}  // namespace
}  // namespace kb::analytics

namespace kb::analytics {
namespace {

TEST(AnalyticsSettingsFile, WhatIsNotARegularFileIsReportedAsSuchAndTheDefaultsStay) {
  test::TempDir top;
  // Puts a folder where the settings file belongs, while the event settings are not created at
  // all. The two loads thus meet different problems: a wrong thing in place is an error, an absent
  // file only a warning.
  std::filesystem::create_directories(top / "assets/settings/game_analytics.json");
  EngineOptions options;
  options.assetsRoot = top / "assets";
  options.dataDir = top / "data";
  Engine engine(options);
  // Begun after the engine so that lines logged during its start cannot enter the exact comparison
  // below.
  test::LogCapture log;
  const GameAnalyticsSettings game = LoadSettings<GameAnalyticsSettings>("settings/game_analytics.json");
  const EventAnalyticsSettings events = LoadSettings<EventAnalyticsSettings>("settings/event_analytics.json");
  EXPECT_FALSE(game.remoteConfigsReady);
  EXPECT_EQ(events.gameId, "");
  EXPECT_EQ(
      log.Dump(),
      "error: assets/settings/game_analytics.json: not a regular file (the stand-in runs with its defaults)\n"
      "warning: assets/settings/event_analytics.json: missing; the stand-in runs with its defaults\n");
}

}  // namespace
}  // namespace kb::analytics
