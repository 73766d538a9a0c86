/*
 * Checks the record layer under the analytics calls: parameters turned into ordered JSON, a call
 * object that opens with its time and operation, the masking of keys, and a file that takes one
 * JSON object per line. The file tests append through JsonLinesFile inside their own temporary
 * folder and then read the lines back from disk, so they judge what a later reader would find.
 */
#include "platform/services/analytics/call_log.h"

#include <gmock/gmock.h>

#include <fstream>
#include <regex>
#include <thread>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::analytics {
namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EventParamsJson, KeepsOrderAndKinds) {
  EventParams p;
  // 8.3f must print as 8.3; widened plainly to double it would print as 8.300000190734863. The
  // whole number 2.0f keeps its point and so stays distinct from an integer.
  p.Set("z", 1).Set("a", 2.5f).Set("m", "text").Set("e", EventValue{}).Set("w", 2.0f).Set("f", 8.3f);
  p.Set("z", -4);  // keeps its first place
  EXPECT_EQ(ToJson(p).dump(), R"({"z":-4,"a":2.5,"m":"text","e":null,"w":2.0,"f":8.3})");
  EXPECT_EQ(ToJson(EventParams{}).dump(), "{}");
}

TEST(NewCall, StartsWithAUtcTimeThenTheOperation) {
  const Json call = NewCall("custom_event");
  ASSERT_EQ(call.size(), 2u);
  EXPECT_EQ(call.begin().key(), "time");
  EXPECT_TRUE(std::regex_match(call["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << call["time"];
  EXPECT_EQ(call["operation"], "custom_event");
}

TEST(MaskKey, NeverShowsAKeyInFull) {
  EXPECT_EQ(MaskKey(""), "");
  EXPECT_EQ(MaskKey("abc"), "****");
  // Eight characters still give only the stars; at nine the first four show, which leaves five
  // hidden.
  EXPECT_EQ(MaskKey("abcdefgh"), "****");
  EXPECT_EQ(MaskKey("abcdefghi"), "abcd****");
}

TEST(JsonLinesFile, AppendsCompleteLinesFromManyThreads) {
  test::TempDir dir;
  const auto path = dir.path() / "analytics" / "mobile_analytics.jsonl";
  {
    JsonLinesFile file(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&file, t] {
        for (int i = 0; i < 200; ++i) file.Append(Json{{"operation", "log_event"}, {"thread", t}, {"i", i}});
      });
    for (auto& th : threads) th.join();
  }
  // A second object on the same path stands for the next run. 4 threads times 200 calls plus this
  // one make the 801 lines.
  JsonLinesFile(path).Append(Json{{"operation", "after_restart"}});

  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 801u);
  // next[t] is the i expected next from thread t. Lines of different threads may interleave in any
  // way, but within one thread i must run 0, 1, 2 and so on without a gap or a repeat.
  std::vector<int> next(4, 0);
  for (size_t n = 0; n < 800; ++n) {
    const Json call = Json::parse(lines[n]);  // throws on a torn line
    const int t = call["thread"];
    EXPECT_EQ(call["i"], next[t]++) << "each thread's calls stay in order";
  }
  EXPECT_EQ(lines.back(), R"({"operation":"after_restart"})") << "a new run appends";
}

TEST(JsonLinesFile, TextThatIsNotUtf8IsRecordedNotThrown) {
  // Event names and values come from anywhere in the game; a stray byte must not cost the call
  // or throw into the caller.
  test::TempDir dir;
  const auto path = dir.path() / "analytics" / "event_analytics.jsonl";
  JsonLinesFile file(path);
  EXPECT_NO_THROW(file.Append(Json{{"operation", "custom_event"}, {"event_name", "lvl\xff\xfe"}}));
  file.Append(Json{{"operation", "custom_event"}, {"event_name", "next"}});
  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Json::parse(lines[0])["event_name"], "lvl\xEF\xBF\xBD\xEF\xBF\xBD")
      << "each bad byte becomes U+FFFD";
  EXPECT_EQ(Json::parse(lines[1])["event_name"], "next");
}

TEST(JsonLinesFile, UnwritablePathWarnsOnceAndDropsTheCalls) {
  test::TempDir dir;
  // A regular file named analytics keeps a folder of that name from being created. Unlike removed
  // permissions, this stops root as well.
  std::ofstream(dir.path() / "analytics") << "a file where the folder should be";
  test::LogCapture log;
  JsonLinesFile file(dir.path() / "analytics" / "game_analytics.jsonl");
  file.Append(Json{{"operation", "a"}});
  file.Append(Json{{"operation", "b"}});
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
  EXPECT_TRUE(log.Contains("game_analytics.jsonl"));
}

}  // namespace
}  // namespace kb::analytics
