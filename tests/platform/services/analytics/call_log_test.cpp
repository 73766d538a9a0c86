/*
 * Checks how analytics calls become JSON and how JsonLinesFile appends them to disk, one call per
 * line. The file tests write through a JsonLinesFile in a temporary folder, then read the file
 * itself back and parse it, so they judge what reached the disk. Trouble is provoked by a torn
 * last line, a file size limit and a plain file in the folder's place. In the size limit and
 * blocked folder tests a LogCapture is set up before the JsonLinesFile, so that warnings from
 * opening and from appending are both counted.
 */
#include "platform/services/analytics/call_log.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::analytics {
namespace {

// Text after the last newline still comes back as a line, and a file that cannot be opened gives
// an empty vector.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EventParamsJson, KeepsOrderAndKinds) {
  EventParams p;
  // 8.3f is not exact in binary: widened to double it would print as 8.300000190734863, so the
  // expected 8.3 needs the shortest text of the float itself.
  p.Set("z", 1).Set("a", 2.5f).Set("m", "text").Set("e", EventValue{}).Set("w", 2.0f).Set("f", 8.3f);
  p.Set("z", -4);  // keeps its first place
  EXPECT_EQ(ToJson(p).dump(), R"({"z":-4,"a":2.5,"m":"text","e":null,"w":2.0,"f":8.3})");
  EXPECT_EQ(ToJson(EventParams{}).dump(), "{}");
}

TEST(NewCall, StartsWithAUtcTimeThenTheOperation) {
  const Json call = NewCall("custom_event");
  ASSERT_EQ(call.size(), 2u);
  // This holds only if Json keeps insertion order; sorted keys would put "operation" first.
  EXPECT_EQ(call.begin().key(), "time");
  EXPECT_TRUE(std::regex_match(call["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << call["time"];
  EXPECT_EQ(call["operation"], "custom_event");
}

TEST(MaskKey, NeverShowsAKeyInFull) {
  EXPECT_EQ(MaskKey(""), "");
  EXPECT_EQ(MaskKey("abc"), "****");
  EXPECT_EQ(MaskKey("abcdefgh"), "****");
  // Nine characters against eight above marks the boundary. The stars are four in both cases, so
  // they do not tell the length.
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
    // The threads use file by reference, so they are joined before the scope destroys it.
    for (auto& th : threads) th.join();
  }
  JsonLinesFile(path).Append(Json{{"operation", "after_restart"}});

  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 801u);
  // next[t] is the i expected next from thread t; lines of different threads may interleave
  // freely.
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

// The file size limit makes the disk "full" at a byte of the test's choosing: a write across it
// goes down in part and the next one fails, as on a disk that fills up. Put back at the end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_before);
    _signal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit limit = _before;
    // Only the soft limit is lowered: an unprivileged process could not raise a lowered hard limit
    // again. The limit covers the whole process, so it must not outlive the writes under test.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the signal handler, so no write can meet the default action,
  // which ends the process, while the limit is low.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &_before);
    std::signal(SIGXFSZ, _signal);
  }

 private:
  rlimit _before{};
  void (*_signal)(int) = SIG_DFL;
};

std::string Tail(const std::filesystem::path& path) {
  const std::string text = test::ReadFile(path);
  // The size is tested first because the unsigned subtraction would wrap on texts under 60 bytes.
  return text.substr(text.size() > 60 ? text.size() - 60 : 0);
}

TEST(JsonLinesFile, AFullDiskLeavesWholeLinesOnlyCountsWhatWasLostAndGoesOnWhenThereIsRoom) {
  test::TempDir dir;
  const auto path = dir.path() / "analytics" / "attribution.jsonl";
  std::filesystem::create_directories(path.parent_path());
  // An earlier run stopped half-way through a line.
  test::WriteFile(path, "{\"operation\":\"first\"}\n{\"operation\":\"half-writ");
  test::LogCapture log;
  JsonLinesFile file(path);
  file.Append(Json{{"operation", "second"}});
  EXPECT_EQ(test::ReadFile(path), "{\"operation\":\"first\"}\n{\"operation\":\"second\"}\n")
      << "the torn line is cut off when the file is opened";

  const Json call{
      {"operation", "trackEvent"}, {"name", "af_level_achieved"}, {"padding", std::string(50, 'p')}};
  const size_t lineBytes = call.dump().size() + 1;
  {
    // Room for two more lines and a half.
    FileSizeLimit full(static_cast<rlim_t>(std::filesystem::file_size(path) + lineBytes * 5 / 2));
    for (int i = 0; i < 6; ++i) file.Append(call);
  }
  // Six calls less the two that fit; the third, cut part-way, counts as lost too.
  EXPECT_EQ(file.unwrittenLines(), 4u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
  EXPECT_TRUE(log.Contains("attribution.jsonl")) << log.Dump();
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 4u) << Tail(path);
  // ReadLines cannot tell an unfinished last line from a finished one, so the last byte is checked
  // by itself.
  EXPECT_EQ(test::ReadFile(path).back(), '\n') << Tail(path);
  for (const std::string& line : lines) EXPECT_TRUE(Json::accept(line)) << line;

  file.Append(Json{{"operation", "after"}});
  lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 5u) << "space came back: the next line is written";
  EXPECT_EQ(lines.back(), R"({"operation":"after"})");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "warned once";
}

TEST(JsonLinesFile, UnwritablePathWarnsOnceAndDropsTheCalls) {
  test::TempDir dir;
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
