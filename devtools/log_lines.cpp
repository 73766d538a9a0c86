#include "devtools/log_lines.h"

#include <utility>

namespace kb::devtools {

// Most lines fit; a longer one makes its slot's room once.
constexpr size_t kLineRoom = 256;

LogLines::LogLines() {
  PrepareSlots([](LogEntry& entry) { entry.text.reserve(kLineRoom); });
  _previous = Log::SetWatcher([this](LogLevel level, std::string_view message) {
    Push([&](LogEntry& entry) {
      entry.level = level;
      entry.text.assign(message);
    });
  });
}

LogLines::~LogLines() {
  Log::SetWatcher(std::move(_previous));
}

bool Matches(const LogEntry& entry, std::string_view filter) {
  return MatchesFilter(entry.text, filter) || MatchesFilter(LogLevelName(entry.level), filter);
}

}  // namespace kb::devtools
