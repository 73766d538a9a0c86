#pragma once
// The inspector's analytics events: the last 200 events the game sent to the four analytics
// services, each with its name and parameters as the service received them, filterable by a
// text. Heard from the services' own records (what their files hold), so nothing the game does
// changes; the other calls (initialisation, timers, remote configuration) are not events and
// are not kept. An event's record is read when it is sent; a frame that sends none costs nothing.
#include <string>
#include <string_view>

#include "devtools/recent_ring.h"
#include "platform/services/analytics/call_log.h"

namespace kb::devtools {

struct EventEntry {
  std::string service;     // "event_analytics", "game_analytics", "mobile_analytics", "attribution"
  std::string name;        // "level_start"; the operation for events without a name ("progression_event")
  std::string parameters;  // the parameters as JSON ({"id":0,"level_number":1}); "" for none
};

// The event in a service's record of one call (its JSON line); false when the call is no event
// or the line cannot be read.
bool ReadEvent(std::string_view service, std::string_view call, EventEntry& out);

// Whether its name, service or parameters hold `filter`, letter case aside.
bool Matches(const EventEntry& entry, std::string_view filter);

class EventLines : public RecentRing<EventEntry> {
 public:
  // Starts listening to the analytics services; one at a time.
  EventLines();
  // Stops, putting back the watcher there was before.
  ~EventLines();
  EventLines(const EventLines&) = delete;
  EventLines& operator=(const EventLines&) = delete;

 private:
  analytics::CallWatcher _previous;
};

}  // namespace kb::devtools
