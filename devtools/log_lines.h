#pragma once
// The inspector's log: the last 200 lines of the engine log, whatever their level, from the
// moment it is made, filterable by a text. Listening costs nothing while nothing is logged, and a
// line no longer than the ones it replaces costs no allocation (see RecentRing).
#include <string>
#include <string_view>

#include "devtools/recent_ring.h"
#include "platform/engine/log.h"

namespace kb::devtools {

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
};

// Whether its text or its level's name ("warning") holds `filter`, letter case aside.
bool Matches(const LogEntry& entry, std::string_view filter);

class LogLines : public RecentRing<LogEntry> {
 public:
  // Starts listening to the engine log; one at a time (the log has one watcher).
  LogLines();
  // Stops, putting back the watcher there was before.
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

 private:
  Log::Sink _previous;
};

}  // namespace kb::devtools
