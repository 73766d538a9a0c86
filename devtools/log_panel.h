#pragma once
// The inspector's log window, two tabs: the run's last 200 engine log lines (coloured by level)
// and the last 200 analytics events (service, name and parameters), each under a filter box that
// keeps the lines holding its text. A list follows its newest line unless scrolled up.
#include "devtools/event_lines.h"
#include "devtools/inspector.h"
#include "devtools/log_lines.h"

namespace kb::devtools {

// The lists must outlive the panel (the window's tools own both).
InspectorPanel MakeLogPanel(const LogLines& lines, const EventLines& events);

}  // namespace kb::devtools
