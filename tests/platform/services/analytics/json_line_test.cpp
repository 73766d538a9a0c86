/*
 * Compares the text that JsonLine writes piece by piece with what the JSON library dumps for the
 * same object. Write walks a Json value and replays it as JsonLine calls, LineText wraps that in
 * Begin and End, and LibraryText gives the expected side. The later tests send calls through the
 * local attribution and mobile analytics services into files, cut off the time, which differs from
 * run to run, and compare the rest in the same way. A line is built strictly in order: Begin, a
 * Key before its value, nested objects closed, then End.
 */
#include "platform/services/analytics/json_line.h"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/services/analytics/call_log.h"
#include "platform/services/analytics/local_attribution.h"
#include "platform/services/analytics/local_mobile_analytics.h"
#include "support/temp_dir.h"

namespace kb::analytics {
namespace {

// What the JSON library writes for the same object: the records must read byte for byte as the
// files always have.
std::string LibraryText(const Json& value) {
  // No indentation, no forced ASCII, and bytes that are not UTF-8 replaced by U+FFFD. The
  // library's default handler would throw on the BadUtf8 and CutUtf8 cases instead.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes `value` (any kind) with the line, keys and nesting as they are.
void Write(JsonLine& line, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      line.BeginObject();
      // Key hands back the line, so the recursion writes each member directly after its key, and
      // nested objects come through this same branch.
      for (const auto& [key, member] : value.items()) Write(line.Key(key), member);
      line.EndObject();
      return;
    case Json::value_t::string:
      return line.String(value.get_ref<const std::string&>());
    case Json::value_t::number_float:
      return line.Number(value.get<double>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      // Unsigned values pass through int64_t too, so a case must not go above the int64_t maximum.
      return line.Integer(value.get<int64_t>());
    case Json::value_t::boolean:
      return line.Bool(value.get<bool>());
    default:
      // Arrays would also end up here and be written as null, so a case must not contain one.
      return line.Null();
  }
}

// Begin and End supply the outer braces, so only the members go through Write. The argument must
// be an object.
std::string LineText(const Json& object) {
  JsonLine line;
  line.Begin();
  for (const auto& [key, member] : object.items()) Write(line.Key(key), member);
  line.End();
  return std::string(line.text());
}

struct ValueCase {
  const char* name;
  Json value;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in a failure instead
// of dumping the raw value.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

class JsonLineValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(JsonLineValue, IsWrittenAsTheLibraryWritesIt) {
  // As a key too: keys are escaped as values are.
  Json object = Json::object();
  object["v"] = GetParam().value;
  object["nested"] = Json{{"v", GetParam().value}};
  // Only text can be a key. EmptyText thus also covers an empty key, and BadUtf8 a key whose bytes
  // get replaced.
  if (GetParam().value.is_string()) object[GetParam().value.get<std::string>()] = 1;
  EXPECT_EQ(LineText(object), LibraryText(object));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// OtherControlBytes states its length of 7 because a plain literal would end at the zero byte in
// its middle. JSON has no NaN or infinity and the library writes both as null, so the line must do
// the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonLineValue,
    ::testing::Values(
        ValueCase{"EmptyText", ""}, ValueCase{"PlainText", "Google AdMob"},
        ValueCase{"QuoteAndBackslash", "a \"b\" \\c\\"}, ValueCase{"ShortEscapes", "\b\t\n\f\r"},
        ValueCase{"OtherControlBytes", std::string("\x01\x1f\x7f\0end", 7)},
        ValueCase{"Utf8", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAF"},
        ValueCase{"BadUtf8", "lvl\xff\xfe \"x\""}, ValueCase{"CutUtf8", "cut\xE6\x97"},
        ValueCase{"Zero", 0.0}, ValueCase{"NegativeZero", -0.0}, ValueCase{"Half", 0.5},
        ValueCase{"WholeDouble", 2.0}, ValueCase{"SmallRevenue", 0.0004}, ValueCase{"Exponent", 1e-05},
        ValueCase{"Huge", 1e300}, ValueCase{"SumOfTenths", 0.1 + 0.2}, ValueCase{"Third", 1.0 / 3.0},
        ValueCase{"Denormal", 5e-324}, ValueCase{"BigWhole", 123456789012345680.0}, ValueCase{"NaN", kNaN},
        ValueCase{"Infinity", -kInf}, ValueCase{"LowestInteger", std::numeric_limits<int64_t>::min()},
        ValueCase{"HighestInteger", std::numeric_limits<int64_t>::max()}, ValueCase{"MinusOne", -1},
        ValueCase{"True", true}, ValueCase{"False", false}, ValueCase{"Null", nullptr}),
    [](const auto& c) { return std::string(c.param.name); });

// One JsonLine serves three objects in turn. Text or comma state left from the first would show in
// the exact comparison of the second, for instance as a comma before its first key.
TEST(JsonLine, ANewObjectKeepsNothingOfTheLast) {
  JsonLine line;
  line.Begin();
  line.Key("network").String("Meta Audience Network");
  line.Key("values").BeginObject();
  line.Key("value").Number(0.0125);
  line.EndObject();
  line.End();
  line.Begin();
  line.Key("a").String("b");
  line.Key("empty").BeginObject();
  line.EndObject();
  line.Key("n").Integer(3);
  line.End();
  EXPECT_EQ(line.text(), R"({"a":"b","empty":{},"n":3})");
  line.Begin();
  line.End();
  EXPECT_EQ(line.text(), "{}");
}

// The expected object is filled by assignment, where a key keeps the place of its first insertion
// and the value of its last. The pairs a1, b2, a3, c4, b5 therefore become a:3, b:5, c:4.
TEST(WriteMembers, ARepeatedKeyKeepsItsFirstPlaceAndTakesItsLastValue) {
  const AttributionValues values{{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}, {"b", "5"}};
  Json expected = Json::object();
  for (const auto& [key, value] : values) expected[key] = value;

  JsonLine line;
  line.Begin();
  // The key function spells out its reference return type, as a lambda would otherwise return a
  // copy of the string.
  WriteMembers(
      line, values, [](const auto& e) -> const std::string& { return e.first; },
      [](JsonLine& out, const auto& e) { out.String(e.second); });
  line.End();
  EXPECT_EQ(line.text(), LibraryText(expected));
}

// Requires time to be the first member and then cuts it off as text, so a line that starts with
// time and operation comes back starting with operation. The rest is not parsed and dumped again,
// because that would hide differences in formatting.
std::vector<std::string> ReadLinesWithoutTime(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    Json call = Json::parse(line);
    EXPECT_EQ(call.begin().key(), "time") << line;
    const std::string time = R"({"time":)" + call["time"].dump() + ",";
    EXPECT_EQ(line.rfind(time, 0), 0u) << line;
    lines.push_back("{" + line.substr(time.size()));
  }
  return lines;
}

TEST(JsonLineCalls, StandInsWriteTheLinesTheLibraryWouldForTheSameCall) {
  test::TempDir dir;
  auto attributionFile = std::make_shared<JsonLinesFile>(dir.path() / "attribution.jsonl");
  auto mobileFile = std::make_shared<JsonLinesFile>(dir.path() / "mobile_analytics.jsonl");
  LocalAttribution attribution(attributionFile);
  LocalMobileAnalytics mobile(mobileFile, MobileAnalyticsSettings{});

  // These values exercise a repeated key and escaping at once. Here 1E-05 is text and must pass
  // unchanged, while the 1e-05 sent to the mobile service is a number and takes the library's
  // form.
  const AttributionValues values{
      {"ad_source", "Caf\xC3\xA9 \"Ads\""}, {"value", "1E-05"}, {"ad_source", "x"}};
  attribution.SendEvent("Ads_Impression", values);
  attribution.LogAdRevenue({"AppLovin", "applovin_max", 2.0, "USD", values});
  mobile.LogEvent("ad_impression",
                  {{"ad_format", std::string("BANNER")}, {"value", 1e-05}, {"n", int64_t{-7}}});
  mobile.LogEvent("level_up", "level", int64_t{4});
  mobile.LogEvent("score", "percent", 0.5);
  mobile.LogEvent("login");
  // The empty name is refused with an exception, yet the call is still recorded: the last expected
  // line carries the reason under rejected. It also shows empty parameters as an empty object,
  // whereas login, sent without any, has no such member.
  EXPECT_THROW(mobile.LogEvent("", {}), MobileAnalyticsError);

  // The repeated source stays first with its last value, as assigning the values one by one does.
  Json sent = Json::object();
  for (const auto& [key, value] : values) sent[key] = value;
  EXPECT_THAT(
      ReadLinesWithoutTime(attributionFile->path()),
      ::testing::ElementsAre(
          LibraryText({{"operation", "send_event"}, {"event_name", "Ads_Impression"}, {"values", sent}}),
          LibraryText({{"operation", "log_ad_revenue"},
                       {"monetization_network", "AppLovin"},
                       {"mediation_network", "applovin_max"},
                       {"revenue", 2.0},
                       {"currency_iso_code", "USD"},
                       {"additional_parameters", sent}})));
  EXPECT_THAT(
      ReadLinesWithoutTime(mobileFile->path()),
      ::testing::ElementsAre(
          LibraryText({{"operation", "log_event"},
                       {"name", "ad_impression"},
                       {"parameters", {{"ad_format", "BANNER"}, {"value", 1e-05}, {"n", -7}}}}),
          LibraryText({{"operation", "log_event"}, {"name", "level_up"}, {"parameters", {{"level", 4}}}}),
          LibraryText({{"operation", "log_event"}, {"name", "score"}, {"parameters", {{"percent", 0.5}}}}),
          LibraryText({{"operation", "log_event"}, {"name", "login"}}),
          LibraryText({{"operation", "log_event"},
                       {"name", ""},
                       {"parameters", Json::object()},
                       {"rejected", "event name is empty"}})));
}

TEST(JsonLineCalls, TheMemoryLogKeepsALineAsTheCallItWrites) {
  MemoryCallLog log;
  // The finished text has to become a call object again. With b ahead of a, the comparison also
  // shows that keys are not sorted on the way.
  log.AppendLine(R"({"operation":"send_event","values":{"b":"1","a":2.5}})");
  ASSERT_EQ(log.calls().size(), 1u);
  EXPECT_EQ(LibraryText(log.calls()[0]), R"({"operation":"send_event","values":{"b":"1","a":2.5}})");
}

}  // namespace
}  // namespace kb::analytics
