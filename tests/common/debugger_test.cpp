// The development logger and the number texts it shares with the analytics reports.
#include "common/Debugger.h"

#include <gtest/gtest.h>

#include <locale>

#include "common/NumberText.h"
#include "support/dev_log_capture.h"
#include "support/user_locale.h"

namespace kb::test {
namespace {

using AddOns::Debugger;

// The order expected is the order written in the initialiser, not alphabetical: "time_taken" stays
// ahead of "n". The end is trimmed of any run of commas and spaces, whether they came from the
// separators or from the last value, so "x,, , " comes out as "x".
TEST(DictionaryToString, ListsEntriesInOrderAndTrimsTheEnd) {
  struct Case {
    EventParams map;
    const char* text;
  };
  const Case cases[] = {
      {{{"level", 3}, {"mode", std::string("easy")}}, "{level : 3, mode : easy}"},
      {{}, "{}"},
      {{{"time_taken", 8.3f}, {"n", -2}}, "{time_taken : 8.3, n : -2}"},
      // The last value's own trailing comma and space go too.
      {{{"a", std::string("x")}, {"b", std::string("y, ")}}, "{a : x, b : y}"},
      {{{"a", std::string("x,, , ")}}, "{a : x}"},
      // An entry without a value writes nothing after its separator, which the trim then eats.
      {{{"a", 1}, {"none", EventValue{}}}, "{a : 1, none :}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Debugger::DictionaryToString(c.map), c.text);
}

// Seven of the nine calls produce a line; Log and PrintInEditor must add nothing, which the size
// check proves. LogEvent with parameters writes the dictionary alone, while the form without them
// writes the event name after "SendingEvent: ".
TEST(DebuggerLog, BuildsEachOperationsTextOnItsChannel) {
  // The capture has to exist before the first call, because the comparison below covers the whole
  // sequence from its start.
  DevLogCapture devLog;
  Debugger::LogWarning("low ammo");
  Debugger::LogStatus(std::string("assembled"));
  Debugger::LogError(42);
  Debugger::LogInfo(1.5f);
  Debugger::LogProminently("look");
  Debugger::LogEvent("level_start");
  Debugger::LogEvent("level_start", EventParams{{"id", 0}});
  Debugger::Log("never shown");
  Debugger::PrintInEditor("never shown", "#ff0000");
  const std::vector<LogLine> expected = {
      {LogLevel::Warning, "WARNING: low ammo"},
      {LogLevel::Info, "assembled"},
      {LogLevel::Error, "42"},
      {LogLevel::Info, "1.5"},
      {LogLevel::Info, "look"},
      {LogLevel::Info, "SendingEvent: level_start"},
      {LogLevel::Info, "{id : 0}"},
  };
  // A wrong count ends the test here, since the loop below indexes both lists up to the expected
  // size.
  ASSERT_EQ(devLog.lines().size(), expected.size()) << devLog.Dump();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(devLog.lines()[i].level, expected[i].level) << i;
    EXPECT_EQ(devLog.lines()[i].text, expected[i].text) << i;
  }
}

// The build flag picks the expectation at compile time, so one test binary checks one of the two
// outcomes. In a development build the count of one also shows that the status line was not logged
// as a warning.
TEST(DebuggerLog, ReachesTheEngineLogOnlyInADevelopmentBuild) {
  LogCapture engineLog;
  Debugger::LogStatus("assembled");
  Debugger::LogWarning("low ammo");
#if KB_DEVELOPMENT
  EXPECT_TRUE(engineLog.Contains("assembled"));
  EXPECT_EQ(engineLog.Count(LogLevel::Warning), 1);
#else
  EXPECT_TRUE(engineLog.lines().empty()) << engineLog.Dump();
#endif
}

// Shortest means the fewest digits that still parse to the same float, so 8.3f gives "8.3" and not
// the long decimal expansion of its binary value. Whole floats drop the decimal mark: 3.0f gives
// "3".
TEST(NumberText, FloatsUseTheShortestFormThatReadsBackAndTheUsersDecimalMark) {
  EXPECT_EQ(AddOns::ToText(8.3f), "8.3");
  EXPECT_EQ(AddOns::ToText(12.0f - 3.7f), "8.3");
  EXPECT_EQ(AddOns::ToText(0.1f), "0.1");
  EXPECT_EQ(AddOns::ToText(-2.5f), "-2.5");
  EXPECT_EQ(AddOns::ToText(3.0f), "3");
  // Equality is exact because the round trip must lose nothing. The values include a repeating
  // fraction, a small exponent and one close to the largest float.
  for (float v : {8.3f, 1.0f / 3.0f, 123456.79f, 1e-7f, 3.4e38f})
    EXPECT_EQ(std::stof(AddOns::ToText(v)), v) << AddOns::ToText(v);
  EXPECT_EQ(AddOns::ToText(-17), "-17");

  {
    // The German setting lasts for this block. The check after the closing brace shows that the
    // decimal point is back once the scope has ended.
    ScopedUserLocale german("de_DE.UTF-8");
    EXPECT_EQ(AddOns::ToText(8.3f), "8,3");
    EXPECT_EQ(AddOns::ToText(1234567), "1234567") << "no digit grouping in decimal text";
    EXPECT_EQ(std::locale().name(), "C") << "the process's own locale is left alone";
  }
  EXPECT_EQ(AddOns::ToText(8.3f), "8.3");
}

}  // namespace
}  // namespace kb::test
