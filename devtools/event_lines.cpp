#include "devtools/event_lines.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

namespace kb::devtools {

namespace {

using Json = nlohmann::ordered_json;

// The operations of the four services that report an event, with the member that names it.
struct EventKind {
  std::string_view operation, nameMember;
};
constexpr std::array<EventKind, 7> kEventKinds{{
    {"custom_event", "event_name"},  // event analytics
    {"progression_event", ""},       // game analytics
    {"design_event", "event_id"},
    {"ad_event", ""},
    {"log_event", "name"},         // mobile analytics
    {"send_event", "event_name"},  // attribution
    {"log_ad_revenue", ""},
}};

const EventKind* KindOf(const Json& call) {
  const auto operation = call.find("operation");
  if (operation == call.end() || !operation->is_string()) return nullptr;
  for (const EventKind& kind : kEventKinds)
    if (operation->get_ref<const std::string&>() == kind.operation) return &kind;
  return nullptr;
}

}  // namespace

bool ReadEvent(std::string_view service, std::string_view call, EventEntry& out) {
  const Json record = Json::parse(call, nullptr, false);
  if (!record.is_object()) return false;
  const EventKind* kind = KindOf(record);
  if (!kind) return false;
  out.service.assign(service);
  out.name.assign(kind->operation);
  Json rest = Json::object();
  for (const auto& [key, value] : record.items()) {
    if (key == "time" || key == "operation") continue;
    if (!kind->nameMember.empty() && key == kind->nameMember && value.is_string())
      out.name.assign(value.get_ref<const std::string&>());
    else
      rest[key] = value;
  }
  // An event whose only other member is its parameter map shows the map itself: {} for an empty
  // one, nothing for an event sent without.
  const bool onlyTheMap = rest.size() == 1 && (rest.contains("parameters") || rest.contains("values"));
  const Json& shown = onlyTheMap ? rest.begin().value() : rest;
  if (rest.empty())
    out.parameters.clear();
  else
    out.parameters = shown.dump(-1, ' ', false, Json::error_handler_t::replace);
  return true;
}

EventLines::EventLines() {
  _previous = analytics::WatchCalls([this](std::string_view service, std::string_view call) {
    EventEntry event;
    if (!ReadEvent(service, call, event)) return;
    Push([&](EventEntry& entry) {
      entry.service.assign(event.service);
      entry.name.assign(event.name);
      entry.parameters.assign(event.parameters);
    });
  });
}

EventLines::~EventLines() {
  analytics::WatchCalls(std::move(_previous));
}

bool Matches(const EventEntry& entry, std::string_view filter) {
  return MatchesFilter(entry.name, filter) || MatchesFilter(entry.service, filter) ||
         MatchesFilter(entry.parameters, filter);
}

}  // namespace kb::devtools
