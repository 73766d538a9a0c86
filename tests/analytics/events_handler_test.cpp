/*
 * Checks the handler that forwards named events to the event analytics service and, for some of
 * them, a design event to the facade. Sending is static but depends on a live handler, so tests
 * spawn one first, and add the facade where the second route matters. First-launch behaviour
 * depends on values in the preferences store, which outlast a handler and stand in for earlier
 * launches. Many tests clear the recorder after spawning, so that start-up calls do not mix with
 * the events under test.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "analytics/Analytics.h"
#include "analytics/EventsHandler.h"
#include "analytics_fixture.h"
#include "game/Prefs.h"
#include "platform/prefs.h"

namespace kb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts whole UTC days since 1 January of the current year and adds one, so 1 January is 1 and 31
// December is 365 or 366.
int TodayUtcDayOfYear() {
  using namespace std::chrono;
  const sys_days today = floor<days>(system_clock::now());
  return static_cast<int>((today - sys_days{year_month_day{today}.year() / January / 1}).count()) + 1;
}

// A missing map leaves "parameters" out, while an empty one sends {}. Within a full map, an
// EventValue without content becomes null, entries keep the order in which they were set, and the
// float 8.3f must print as 8.3, not with the longer digits of its double value.
TEST_F(AnalyticsTest, LogEventPassesTheMapAsGivenOrNone) {
  Spawn<EventsHandler>("EventsHandler");
  rec.Clear();
  EventParams empty;
  EventParams full;
  full.Set("placement", EventValue{}).Set("frequency", 3).Set("time_taken", 8.3f).Set("level", "x");
  EventsHandler::LogEvent("no_map");
  EventsHandler::LogEvent("empty_map", &empty);
  EventsHandler::LogEvent("full_map", &full);
  EXPECT_THAT(
      CustomEvents(),
      ElementsAre(
          R"({"operation":"custom_event","event_name":"no_map"})",
          R"({"operation":"custom_event","event_name":"empty_map","parameters":{}})",
          R"({"operation":"custom_event","event_name":"full_map","parameters":{"placement":null,"frequency":3,"time_taken":8.3,"level":"x"}})"));
}

TEST_F(AnalyticsTest, LogEventDropsSilentlyWithoutAHandler) {
  PrefsStore::Instance().SetInt("IsFirstTimePlay", 1);  // a later launch: no first-launch event
  EventsHandler::LogEvent("before");
  EventsHandler& handler = Spawn<EventsHandler>("EventsHandler");
  EventsHandler::LogEvent("during");
  Object::Destroy(handler.gameObject());
  // The step lets the destruction finish before the next event is logged.
  game.StepFrames(1);
  EventsHandler::LogEvent("after");
  EXPECT_THAT(CustomEvents(), ElementsAre(R"({"operation":"custom_event","event_name":"during"})"));
  EXPECT_FALSE(game.log().Contains("before"));
  EXPECT_FALSE(game.log().Contains("after"));
}

// The later handler replaces the earlier one, the opposite of a singleton that keeps its first
// instance.
TEST_F(AnalyticsTest, NewerHandlerWinsAndTheServiceIsInitialisedOnce) {
  EventsHandler& older = Spawn<EventsHandler>("Older");
  // A reference taken now can still be asked whether the object is gone, when the plain C++
  // reference to the handler may no longer be used.
  const Ref<GameObject> olderObject(older.gameObject());
  EventsHandler& newer = Spawn<EventsHandler>("Newer");
  EXPECT_EQ(EventsHandler::Instance, &newer);
  game.StepFrames(1);
  EXPECT_TRUE(olderObject.IsDestroyed()) << "the earlier handler's whole object goes";
  EXPECT_EQ(EventsHandler::Instance, &newer);
  // Both handlers ask whether the service is initialised, hence two queries, but the second finds
  // it done and does not repeat the call.
  EXPECT_EQ(rec.Calls(Service::EventAnalytics, "initialize").size(), 1u);
  EXPECT_EQ(rec.Calls(Service::EventAnalytics, "is_initialized").size(), 2u);
}

// With the facade present, the first launch goes out on both routes, and the day is kept both in
// the store and in the handler's installDay. The second half replays start-up with the stored flag
// already set.
TEST_F(AnalyticsTest, FirstLaunchIsReportedOnceAndKeepsItsInstallDay) {
  Spawn<Analytics>("Analytics");
  Spawn<EventsHandler>("EventsHandler");
  game.StepFrames(1);
  const int today = TodayUtcDayOfYear();
  EXPECT_EQ(PrefsStore::Instance().GetInt("IsFirstTimePlay", 0), 1);
  EXPECT_EQ(AddOns::Prefs::InstallDay(), today);
  EXPECT_EQ(EventsHandler::installDay(), today);
  EXPECT_THAT(CustomEvents(),
              ElementsAre(R"({"operation":"custom_event","event_name":"launch_first_time"})"));
  EXPECT_THAT(Dumps(Service::GameAnalytics, "design_event"),
              ElementsAre(R"({"operation":"design_event","event_id":"launch_first_time"})"));

  // A later launch of the same installation (another day, as far as the store knows).
  AddOns::Prefs::SetInstallDay(today == 1 ? 2 : 1);
  rec.Clear();
  Spawn<EventsHandler>("EventsHandler (next launch)");
  game.StepFrames(2);
  EXPECT_THAT(CustomEvents(), IsEmpty());
  EXPECT_THAT(rec.Calls(Service::GameAnalytics, "design_event"), IsEmpty());
  // The replacement day differs from today on any date: 2 on 1 January, otherwise 1. A second
  // launch that wrote the day again would put today back and fail here.
  EXPECT_EQ(AddOns::Prefs::InstallDay(), today == 1 ? 2 : 1);
  EXPECT_EQ(EventsHandler::installDay(), today == 1 ? 2 : 1);
}

// The custom event does not depend on the facade; the design event is the part that is skipped.
TEST_F(AnalyticsTest, FirstLaunchWithoutTheFacadeSendsNoDesignEvent) {
  Spawn<EventsHandler>("EventsHandler");
  game.StepFrames(1);
  EXPECT_EQ(CustomEvents().size(), 1u);
  EXPECT_THAT(rec.Calls(Service::GameAnalytics, "design_event"), IsEmpty());
}

TEST_F(AnalyticsTest, FocusLossThenGainSendsSessionEndThenStart) {
  Spawn<EventsHandler>("EventsHandler");
  // Lets the first-launch event go out before the recorder is cleared, so that the two session
  // events stand alone.
  game.StepFrames(1);
  rec.Clear();
  game.Focus(false);
  game.Focus(true);
  EXPECT_THAT(CustomEvents(), ElementsAre(R"({"operation":"custom_event","event_name":"session_end"})",
                                          R"({"operation":"custom_event","event_name":"session_start"})"));
}

TEST_F(AnalyticsTest, RewardedAdEventSendsEveryReasonByItsExactName) {
  // The position in this list is the numeric value of the RewardAdsReason, so the order must
  // follow the enum; a reason inserted in the middle shifts the names after it.
  const char* const names[] = {
      "money_cashvault",
      "money_bag",
      "money_briefcase",
      "player_gloves",
      "AI_gloves",
      "player_skates",
      "player_unicycle",
      "player_skateboard",
      "AI_skates",
      "profit_up",
      "player_upgrade_profit",
      "player_upgrade_speed",
      "player_upgrade_capacity",
      "hr_hire",
      "hr_speed",
      "hr_capacity",
      "table12_unlocked",
      "table13_unlocked",
      "upgrade_counters",
      "customer_eating_speed",
      "x2IdleIncome",
      "idlePmiIncrease",
  };
  Spawn<EventsHandler>("EventsHandler");
  rec.Clear();
  // Covers the values 0 to 21; a longer enum needs both loops, the expected size and the list
  // extended together.
  for (int value = 0; value < 22; ++value)
    EventsHandler::SendRewardedAdEvent(static_cast<RewardAdsReason>(value));
  const std::vector<Json> events = rec.Calls(Service::EventAnalytics, "custom_event");
  // Fatal on a mismatch, since the loop below indexes all 22 events.
  ASSERT_EQ(events.size(), 22u);
  for (int value = 0; value < 22; ++value) {
    EXPECT_EQ(events[value]["event_name"], "ads_rewarded_shown");
    const Json expected = {{"reason", names[value]}};
    EXPECT_EQ(events[value]["parameters"].dump(), expected.dump()) << value;
  }
  EXPECT_FALSE(game.log().Contains("Event 8")) << "no facade, no design event";
  EXPECT_THAT(rec.Calls(Service::GameAnalytics, "design_event"), IsEmpty());
}

// The design event carries the event name alone; the reason travels with the custom event. The
// "Event 8" line appears together with the design event, once per call.
TEST_F(AnalyticsTest, RewardedAdEventAlsoGoesToTheFacadeWhenPresent) {
  Spawn<EventsHandler>("EventsHandler");
  Spawn<Analytics>("Analytics");
  EventsHandler::SendRewardedAdEvent(RewardAdsReason::x2IdleIncome);
  EXPECT_EQ(game.log().CountContaining("Event 8"), 1);
  EXPECT_THAT(Dumps(Service::GameAnalytics, "design_event"),
              ElementsAre(R"({"operation":"design_event","event_id":"ads_rewarded_shown"})"));
}

}  // namespace
}  // namespace kb::test
