// The inspector's log and analytics lists keep the latest 200 of each, oldest first, whatever
// came before, and a filter keeps those holding its text; the events are those the running game
// sent to its analytics services, with the parameters the services received.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_session.h"
#include "devtools/event_lines.h"
#include "devtools/log_lines.h"
#include "platform/engine/log.h"
#include "platform/event_analytics.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// LogLines listens from its construction on, with no call to connect it. Of 450 lines the last 200
// stay, so the oldest kept is 450 - 200 = 250.
TEST(LogLines, KeepTheLast200InOrderAndTheFilterKeepsThoseHoldingItsText) {
  LogCapture console;  // keeps the lines off the console
  devtools::LogLines lines;
  for (int i = 0; i < 450; ++i) {
    if (i == 300)
      Log::Warning("Preferences file: cannot write");
    else
      Log::Info("line " + std::to_string(i));
  }
  // Counts each line ever received, the 250 dropped ones included, unlike the number of lines
  // held.
  EXPECT_EQ(lines.pushed(), 450u);
  const std::vector<devtools::LogEntry> all = lines.Matching("");
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(all.front().text, "line 250");
  EXPECT_EQ(all.back().text, "line 449");
  for (size_t i = 1; i < all.size(); ++i) {
    // The warning has no number, and std::stoi would throw on its text, so the two pairs it
    // belongs to are skipped. Elsewhere substr(5) cuts off "line " and leaves the number.
    if (all[i - 1].level != LogLevel::Info || all[i].level != LogLevel::Info) continue;
    EXPECT_EQ(std::stoi(all[i].text.substr(5)), std::stoi(all[i - 1].text.substr(5)) + 1);
  }

  struct Case {
    const char* filter;
    std::vector<std::string> texts;
  };
  for (const Case& c : std::vector<Case>{
           {"LINE 44",
            {"line 440", "line 441", "line 442", "line 443", "line 444", "line 445", "line 446", "line 447",
             "line 448", "line 449"}},
           {"warning", {"Preferences file: cannot write"}},  // by its level
           {"cannot WRITE", {"Preferences file: cannot write"}},
           {"line 12", {}},  // dropped long since
       }) {
    SCOPED_TRACE(c.filter);
    std::vector<std::string> texts;
    lines.ForEachMatching(c.filter, [&](const devtools::LogEntry& e) { texts.push_back(e.text); });
    EXPECT_EQ(texts, c.texts);
  }
}

// Only the newest LogLines hears a line, and its destructor gives the place back to the one
// before. The lists must therefore go in the reverse order of their making, as the inner scope
// does here.
TEST(LogLines, HearNothingOnceGoneAndPutTheWatcherBefore) {
  LogCapture console;
  auto outer = std::make_unique<devtools::LogLines>();
  {
    devtools::LogLines inner;
    Log::Info("to the inner");
    EXPECT_EQ(inner.size(), 1u);
  }
  Log::Info("to the outer");
  // A size of one shows that the line logged during the inner list's life did not reach the outer
  // one too.
  ASSERT_EQ(outer->size(), 1u);
  EXPECT_EQ(outer->Matching("")[0].text, "to the outer");
  outer.reset();
  Log::Info("to nobody");  // would reach a gone watcher
}

TEST(EventLines, ReadEachServicesRecordAsItsEventAndParameters) {
  struct Case {
    const char* service;
    const char* call;
    bool event;
    const char* name;
    const char* parameters;
  };
  // The name's field depends on the service and operation: event_name, event_id, name, or for a
  // progression the operation itself, whose remaining fields become the parameters. A record
  // without parameters gives an empty text, while an empty object stays "{}". Set-up calls,
  // timers, broken JSON and JSON that is no object are not events.
  const std::vector<Case> cases = {
      {"event_analytics",
       R"({"time":"t","operation":"custom_event","event_name":"level_start","parameters":{"id":2,"level_number":3}})",
       true, "level_start", R"({"id":2,"level_number":3})"},
      {"event_analytics", R"({"time":"t","operation":"custom_event","event_name":"session_end"})", true,
       "session_end", ""},
      {"event_analytics", R"({"operation":"custom_event","event_name":"x","parameters":{}})", true, "x",
       "{}"},
      {"game_analytics",
       R"({"operation":"progression_event","status":"start","progression01":"level_3","progression02":"x"})",
       true, "progression_event", R"({"status":"start","progression01":"level_3","progression02":"x"})"},
      {"game_analytics", R"({"operation":"design_event","event_id":"launch_first_time"})", true,
       "launch_first_time", ""},
      {"mobile_analytics", R"({"operation":"log_event","name":"level_up","parameters":{"level":4}})", true,
       "level_up", R"({"level":4})"},
      {"attribution", R"({"operation":"send_event","event_name":"af_level","values":{"lvl":"2"}})", true,
       "af_level", R"({"lvl":"2"})"},
      {"game_analytics", R"({"operation":"initialize","game_key":"abcd****"})", false, "", ""},
      {"game_analytics", R"({"operation":"start_timer","key":"level"})", false, "", ""},
      {"event_analytics", "{not json", false, "", ""},
      {"event_analytics", "[1,2]", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    devtools::EventEntry event;
    ASSERT_EQ(devtools::ReadEvent(c.service, c.call, event), c.event);
    // For a record that is no event only the false result counts; what is left in the entry is not
    // checked.
    if (!c.event) continue;
    EXPECT_EQ(event.service, c.service);
    EXPECT_EQ(event.name, c.name);
    EXPECT_EQ(event.parameters, c.parameters);
  }
}

// The last line of a service's file that holds `part`.
std::string LastLineHolding(const std::filesystem::path& file, const std::string& part) {
  std::ifstream in(file);
  std::string line, found;
  // Reads to the end and overwrites each earlier match, so the last one wins. A missing file or no
  // match gives an empty string, on which the caller's search for the parameters then fails.
  while (std::getline(in, line))
    if (line.find(part) != std::string::npos) found = line;
  return found;
}

TEST(EventLines, HoldWhatTheRunningGameSentAndTheLast200OfThem) {
  TempDir top{"kickback-event-lines"};
  LogCapture console;
  // Built before the session, so it hears what the game sends while starting, and destroyed after
  // it, so it is still there for events sent during shutdown.
  devtools::EventLines events;
  app::HeadlessSession session(app::SessionOptions{KB_ASSETS_DIR, top / "data", 7u, ""});
  ASSERT_TRUE(session.ok()) << session.error();
  for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(session.Step(kFrame));  // the level is announced

  const std::vector<devtools::EventEntry> started = events.Matching("level_start");
  ASSERT_FALSE(started.empty());
  const devtools::EventEntry& sent = started.back();
  EXPECT_EQ(sent.service, "event_analytics");
  EXPECT_EQ(sent.parameters, R"({"id":0,"level_number":1})");
  const std::string recorded =
      LastLineHolding(top / "data" / "analytics" / "event_analytics.jsonl", "\"level_start\"");
  // The parameters are searched for as one piece of text, so the entry must keep the field order
  // and spacing of the service's own record.
  EXPECT_NE(recorded.find(sent.parameters), std::string::npos) << "as the service recorded it: " << recorded;
  EXPECT_FALSE(events.Matching("progression_event").empty()) << "the game-analytics progression too";
  for (const devtools::EventEntry& e : events.Matching(""))
    EXPECT_NE(e.name, "initialize") << "only events are kept";

  // 250 probes exceed the 200 places, so they push out the events of the game's start.
  for (int i = 0; i < 250; ++i) EventAnalyticsService::Get().CustomEvent("probe_" + std::to_string(i));
  EXPECT_EQ(events.size(), 200u);
  // The mobile service's dependency check answers from a worker: its events may come among the
  // probes, which are otherwise the last ones, in order.
  const std::vector<devtools::EventEntry> probes = events.Matching("probe_");
  // Leaves room for up to ten events from the worker among the 200 kept.
  ASSERT_GE(probes.size(), 190u);
  // The expected number is counted back from the last probe, 249, so it holds however many were
  // displaced: with 200 probes the first is probe_50, with 197 it is probe_53.
  for (size_t i = 0; i < probes.size(); ++i)
    EXPECT_EQ(probes[i].name, "probe_" + std::to_string(250 - probes.size() + i));
  EXPECT_EQ(events.Matching("PROBE_24").size(), 10u) << "probe_240 to probe_249: probe_24 went long since";
}

}  // namespace
}  // namespace kb::test
