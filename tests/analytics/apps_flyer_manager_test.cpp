/*
 * Checks the text form of a level's duration and the events that the level functions send to the
 * attribution service. The functions are static, so nothing is spawned; the fixture's recorder
 * collects what they send.
 */
#include <gmock/gmock.h>

#include "analytics/AppsFlyerManager.h"
#include "analytics_fixture.h"

namespace kb::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;

// A fixed start keeps the cases independent of the real clock; the elapsed time is what varies.
const AppsFlyerManager::DateTime kStart = AppsFlyerManager::DateTime{} + std::chrono::hours(24 * 365 * 50);

// Ties go to the even minute: 150 s is 2.5 and gives "2.00", 210 s is 3.5 and gives "4.00". One
// millisecond past 30 s already gives "1.00". A small negative time must print "0.00", without a
// minus sign.
TEST(LevelTime, RoundsWholeMinutesHalvesToEven) {
  struct Case {
    milliseconds elapsed;
    const char* text;
  };
  const Case cases[] = {
      {seconds(90), "2.00"},   {seconds(150), "2.00"}, {seconds(210), "4.00"},        {seconds(20), "0.00"},
      {seconds(30), "0.00"},   {seconds(0), "0.00"},   {milliseconds(30001), "1.00"}, {seconds(89), "1.00"},
      {seconds(-90), "-2.00"}, {seconds(-20), "0.00"}, {seconds(3600), "60.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AppsFlyerManager::LevelTimeText(kStart, kStart + c.elapsed), c.text)
        << c.elapsed.count() << " ms";
}

TEST_F(AnalyticsTest, LevelEventsReachTheAttributionServiceInOrder) {
  AppsFlyerManager::LogJigsawLevelStartEvent("7");
  // 150 s again lands on a tie, so level_time is "2.00".
  AppsFlyerManager::LogJigsawLevelCompleteEvent("7", kStart, kStart + seconds(150));
  AppsFlyerManager::LogJigsawLevelRestartEvent("");
  AppsFlyerManager::LogJigsawLevelExit("7", "50", "12");
  EXPECT_THAT(
      Dumps(Service::Attribution, "send_event"),
      ElementsAre(
          R"({"operation":"send_event","event_name":"level_start","values":{"level":"7"}})",
          R"({"operation":"send_event","event_name":"level_complete","values":{"level":"7","level_time":"2.00"}})",
          R"({"operation":"send_event","event_name":"level_restart","values":{"level":""}})"));
  EXPECT_EQ(rec.Calls(Service::Attribution).size(), 3u) << "the level exit sends nothing";
}

}  // namespace
}  // namespace kb::test
