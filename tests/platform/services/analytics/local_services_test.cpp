/*
 * Runs the local analytics services and checks what they record and answer. The LocalServices
 * tests start a HeadlessGame, call the services through Get(), and read the JSON lines back from
 * the analytics folder inside that game's data folder. The LocalGameAnalytics tests build the
 * service directly over a memory log and a clock of their own, so timers and remote values are
 * checked without waiting.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "platform/attribution.h"
#include "platform/event_analytics.h"
#include "platform/game_analytics.h"
#include "platform/mobile_analytics.h"
#include "platform/services/analytics/local_game_analytics.h"
#include "support/headless_game.h"

namespace kb::analytics {
namespace {

using ::testing::ElementsAre;

// The time is dropped because it differs on each run, which lets the rest be compared whole. A
// line that is not complete JSON makes parse throw and so fails the test.
std::vector<Json> ReadCalls(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<Json> calls;
  for (std::string line; std::getline(in, line);) {
    Json call = Json::parse(line);
    call.erase("time");
    calls.push_back(std::move(call));
  }
  return calls;
}

TEST(LocalServices, EachServiceAppendsToItsFileInTheDataFolder) {
  test::HeadlessGame game;
  EventParams p;
  p.Set("id", 0).Set("level_number", 1);
  EventAnalyticsService::Get().CustomEvent("level_start", p);
  GameAnalyticsService::Get().AddProgressionEvent(GAProgressionStatus::Start, "0", "1");
  MobileAnalyticsService::Get().LogEvent("ad_impression",
                                         {{"ad_platform", std::string("AppLovin")}, {"value", 0.0}});
  AttributionService::Get().SendEvent("Ad_Watched", {{"placement", "x"}});
  AttributionService::Get().LogAdRevenue(
      {"AppLovin", attribution::kMediationNetworkApplovinMax, 0.25, "USD", {{"k", "v"}}});

  const auto dir = game.dataDir() / "analytics";
  EXPECT_THAT(
      ReadCalls(dir / "event_analytics.jsonl"),
      ElementsAre(Json::parse(
          R"({"operation":"custom_event","event_name":"level_start","parameters":{"id":0,"level_number":1}})")));
  EXPECT_THAT(
      ReadCalls(dir / "game_analytics.jsonl"),
      ElementsAre(Json::parse(
          R"({"operation":"progression_event","status":"start","progression01":"0","progression02":"1"})")));
  EXPECT_THAT(
      ReadCalls(dir / "mobile_analytics.jsonl"),
      ElementsAre(Json::parse(
          R"({"operation":"log_event","name":"ad_impression","parameters":{"ad_platform":"AppLovin","value":0.0}})")));
  EXPECT_THAT(
      ReadCalls(dir / "attribution.jsonl"),
      ElementsAre(
          Json::parse(R"({"operation":"send_event","event_name":"Ad_Watched","values":{"placement":"x"}})"),
          Json::parse(
              R"({"operation":"log_ad_revenue","monetization_network":"AppLovin","mediation_network":"applovin_max","revenue":0.25,"currency_iso_code":"USD","additional_parameters":{"k":"v"}})")));
  // ordered_json compares order too; check it explicitly on the raw line anyway
  std::ifstream in(dir / "event_analytics.jsonl");
  std::string line;
  std::getline(in, line);
  EXPECT_NE(line.find(R"("parameters":{"id":0,"level_number":1})"), std::string::npos) << line;
  // With a start position of 0, rfind can match only at the very beginning, so time has to open
  // the line.
  EXPECT_EQ(line.rfind(R"({"time":")", 0), 0u) << line;
}

TEST(LocalServices, ShippedSettingsLoadAndKeysAreNeverWrittenInFull) {
  test::HeadlessGame game;
  GameAnalyticsService::Get().Initialize();
  EventAnalyticsService::Get().Initialize();
  MobileAnalyticsService::Get().SetAnalyticsCollectionEnabled(true);
  // Warnings and errors are summed so that one check covers both, and the dump shows which line
  // was logged.
  EXPECT_EQ(game.log().Count(LogLevel::Warning) + game.log().Count(LogLevel::Error), 0) << game.log().Dump();

  // The keys are read from the shipped settings themselves, so the check follows that file when
  // its keys change.
  std::ifstream settings(std::filesystem::path(KB_ASSETS_DIR) / "settings" / "game_analytics.json");
  const Json shipped = Json::parse(settings);
  std::ifstream file(game.dataDir() / "analytics" / "game_analytics.jsonl");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find(shipped["gameKey"].get<std::string>()), std::string::npos);
  EXPECT_EQ(text.find(shipped["secretKey"].get<std::string>()), std::string::npos);
  // Keeps the two searches above from passing for nothing: a missing or empty log would contain no
  // key either.
  EXPECT_NE(text.find("\"game_key\""), std::string::npos);
}

TEST(LocalServices, AnotherDataFolderGetsItsOwnFiles) {
  std::filesystem::path first;
  {
    test::HeadlessGame game;
    first = game.dataDir();
    EventAnalyticsService::Get().CustomEvent("one");
    EXPECT_EQ(ReadCalls(first / "analytics" / "event_analytics.jsonl").size(), 1u);
  }
  // The first game has ended with its scope before this one starts. A service that held on to its
  // first file would write "two" into the old folder, and the count here would be 0 instead of 1.
  test::HeadlessGame game;
  EventAnalyticsService::Get().CustomEvent("two");
  const auto calls = ReadCalls(game.dataDir() / "analytics" / "event_analytics.jsonl");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["event_name"], "two");
}

TEST(LocalGameAnalytics, TimersCountRealTimeWhileRunning) {
  auto log = std::make_shared<MemoryCallLog>();
  // The service reads this variable through the lambda's reference, so assigning it moves the
  // clock. It counts seconds, while StopTimer answers in milliseconds: running from 10.0 to 11.0
  // and from 20.0 to 20.25 makes 1.25 s, hence 1250, and the nine paused seconds do not count.
  double now = 10.0;
  LocalGameAnalytics ga(log, {}, [&] { return now; });
  ga.StartTimer("[rw]");
  now = 11.0;
  ga.PauseTimer("[rw]");
  now = 20.0;
  // If a second pause were taken as a new one, the stretch from 11.0 to 20.0 would be added to the
  // total.
  ga.PauseTimer("[rw]");  // already paused: no change
  ga.ResumeTimer("[rw]");
  now = 20.25;
  EXPECT_EQ(ga.StopTimer("[rw]"), 1250);
  EXPECT_EQ(ga.StopTimer("[rw]"), 0) << "a stopped timer is gone";
  EXPECT_EQ(ga.StopTimer("[never]"), 0);
}

TEST(LocalGameAnalytics, RemoteValuesAnswerOnlyOnceReady) {
  auto log = std::make_shared<MemoryCallLog>();
  GameAnalyticsSettings s;
  // The value is present from the start, but the ready flag keeps its default of false. Until
  // SetRemoteConfigs turns it on, a lookup answers with the caller's fallback; afterwards only an
  // absent key such as Other does.
  s.remoteConfigs = Json{{"CrossPromo", "on"}};
  LocalGameAnalytics ga(log, s, [] { return 0.0; });
  EXPECT_FALSE(ga.IsRemoteConfigsReady());
  EXPECT_EQ(ga.GetRemoteConfigsValueAsString("CrossPromo", "off"), "off");
  ga.SetRemoteConfigs(true, Json{{"CrossPromo", "on"}});
  EXPECT_EQ(ga.GetRemoteConfigsValueAsString("CrossPromo", "off"), "on");
  EXPECT_EQ(ga.GetRemoteConfigsValueAsString("Other", "dflt"), "dflt");
}

}  // namespace
}  // namespace kb::analytics
