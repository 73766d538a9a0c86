/*
 * Puts a sink in the engine's log that stores each line, and hands the former sink back on
 * destruction. One mutex guards the stored lines. The searches and counts run on the copy that
 * lines() returns, so the lock is not held while they work.
 */
#include "support/log_capture.h"

namespace kb::test {

LogCapture::LogCapture() {
  _previous = Log::SetSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    _lines.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  if (_previous)
    Log::SetSink(std::move(_previous));
  else
    Log::ResetSink();
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(_mutex);
  return _lines;
}

std::vector<LogLine> LogCapture::lines(LogLevel level) const {
  std::vector<LogLine> out;
  // The loop runs over a temporary copy, so moving lines out leaves the stored ones whole.
  for (LogLine& line : lines())
    if (line.level == level) out.push_back(std::move(line));
  return out;
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(lines(level).size());
}

int LogCapture::CountContaining(std::string_view part) const {
  int n = 0;
  // Adds 0 or 1 per line, so a line holding `part` twice counts once.
  for (const LogLine& line : lines()) n += line.text.find(part) != std::string::npos;
  return n;
}

std::string LogCapture::Find(std::string_view part) const {
  for (const LogLine& line : lines())
    if (line.text.find(part) != std::string::npos) return line.text;
  return "";
}

void LogCapture::Clear() {
  std::lock_guard lock(_mutex);
  _lines.clear();
}

std::string LogCapture::Dump() const {
  std::string out;
  for (const LogLine& line : lines()) out += std::string(LevelName(line.level)) + ": " + line.text + "\n";
  return out;
}

const char* LevelName(LogLevel level) {
  return LogLevelName(level);
}

}  // namespace kb::test
