/*
 * Keeps development log lines in memory by taking over the debugger's sink for the object's
 * lifetime; they are stored without a lock, so writing and reading belong on one thread.
 */
#include "support/dev_log_capture.h"

namespace kb::test {

DevLogCapture::DevLogCapture() {
  _previous = AddOns::Debugger::SetSink([this](LogLevel level, std::string_view text) {
    _lines.push_back({level, std::string(text)});
  });
}

// Nested captures must end in reverse order, or the sink of a destroyed one would be put back.
DevLogCapture::~DevLogCapture() {
  AddOns::Debugger::SetSink(std::move(_previous));
}

int DevLogCapture::CountContaining(std::string_view part) const {
  int n = 0;
  for (const LogLine& line : _lines)
    if (line.text.find(part) != std::string::npos) ++n;
  return n;
}

int DevLogCapture::CountExactly(std::string_view text) const {
  int n = 0;
  for (const LogLine& line : _lines)
    if (line.text == text) ++n;
  return n;
}

std::string DevLogCapture::Dump() const {
  std::string out;
  for (const LogLine& line : _lines) out += std::string(LevelName(line.level)) + ": " + line.text + "\n";
  return out;
}

}  // namespace kb::test
