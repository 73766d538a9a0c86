#pragma once
// Records engine log lines while it lives (and still nothing reaches the console), then puts the
// previous output back.
//
//   kb::test::LogCapture log;
//   ...;
//   EXPECT_EQ(log.Count(kb::LogLevel::Warning), 1);
//   EXPECT_TRUE(log.Contains("Toast: saved"));
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"

namespace kb::test {

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy, so lines logged from a worker thread meanwhile do not disturb the caller.
  std::vector<LogLine> lines() const;
  std::vector<LogLine> lines(LogLevel level) const;
  int Count(LogLevel level) const;
  // Lines containing `part`, of any level.
  int CountContaining(std::string_view part) const;
  bool Contains(std::string_view part) const { return CountContaining(part) > 0; }
  // The first line containing `part`, or "" (for messages in assertions).
  std::string Find(std::string_view part) const;
  void Clear();
  // Every line, one per row with its level: for failure messages.
  std::string Dump() const;

 private:
  mutable std::mutex _mutex;
  std::vector<LogLine> _lines;
  Log::Sink _previous;
};

const char* LevelName(LogLevel level);

}  // namespace kb::test
