#include "devtools/event_lines.h"

#include <array>
#include <utility>

namespace kb::devtools {

namespace {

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

constexpr size_t kNone = std::string_view::npos;

// Past the string that starts at `at` (a quote), or kNone when it does not end.
size_t StringEnd(std::string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return kNone;
}

// Past the value that starts at `at`, or kNone when the text breaks off.
size_t ValueEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return kNone;
  if (text[at] == '"') return StringEnd(text, at);
  if (text[at] == '{' || text[at] == '[') {
    int depth = 0;
    for (size_t i = at; i < text.size();) {
      const char c = text[i];
      if (c == '"') {
        i = StringEnd(text, i);
        if (i == kNone) return kNone;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return kNone;
  }
  size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && text[i] != ' ') ++i;
  return i > at ? i : kNone;
}

// The members of the one-line JSON object a service writes for a call, by their text as written:
// nothing decoded, nothing allocated (events are read as the game plays).
class Members {
 public:
  explicit Members(std::string_view text) : _text(text) {
    Skip();
    _ok = _at < _text.size() && _text[_at] == '{';
    ++_at;
  }

  // The next member's key (its text between the quotes), the key as written and the value as
  // written; false at the end of the object or where the text is no object.
  bool Next(std::string_view& key, std::string_view& quotedKey, std::string_view& value) {
    if (!_ok) return false;
    Skip();
    if (_at < _text.size() && _text[_at] == '}') return false;
    if (!_first && !Expect(',')) return false;
    _first = false;
    Skip();
    const size_t keyEnd = _at < _text.size() && _text[_at] == '"' ? StringEnd(_text, _at) : kNone;
    if (keyEnd == kNone) return _ok = false;
    quotedKey = _text.substr(_at, keyEnd - _at);
    key = quotedKey.substr(1, quotedKey.size() - 2);
    _at = keyEnd;
    Skip();
    if (!Expect(':')) return false;
    Skip();
    const size_t valueEnd = ValueEnd(_text, _at);
    if (valueEnd == kNone) return _ok = false;
    value = _text.substr(_at, valueEnd - _at);
    _at = valueEnd;
    return true;
  }
  // False when the text broke off or was no object.
  bool ok() const { return _ok; }

 private:
  void Skip() {
    while (_at < _text.size() && _text[_at] == ' ') ++_at;
  }
  bool Expect(char c) {
    if (_at >= _text.size() || _text[_at] != c) return _ok = false;
    ++_at;
    return true;
  }

  std::string_view _text;
  size_t _at = 0;
  bool _first = true, _ok = false;
};

bool IsString(std::string_view value) {
  return value.size() >= 2 && value.front() == '"';
}

// What the record's operation says: its kind of event, or none.
const EventKind* KindOf(std::string_view call) {
  Members members(call);
  std::string_view key, quoted, value;
  while (members.Next(key, quoted, value)) {
    if (key != "operation") continue;
    if (!IsString(value)) return nullptr;
    for (const EventKind& kind : kEventKinds)
      if (value.substr(1, value.size() - 2) == kind.operation) return &kind;
    return nullptr;
  }
  return nullptr;
}

bool IsName(const EventKind& kind, std::string_view key, std::string_view value) {
  return !kind.nameMember.empty() && key == kind.nameMember && IsString(value);
}

bool Shown(const EventKind& kind, std::string_view key, std::string_view value) {
  return key != "time" && key != "operation" && !IsName(kind, key, value);
}

}  // namespace

bool ReadEvent(std::string_view service, std::string_view call, EventEntry& out) {
  const EventKind* kind = KindOf(call);
  if (!kind) return false;
  // A first look: the record reads to its end, and how many members are left to show.
  size_t shown = 0;
  std::string_view key, quoted, value, map;
  Members look(call);
  while (look.Next(key, quoted, value))
    if (Shown(*kind, key, value)) {
      ++shown;
      map = key == "parameters" || key == "values" ? value : std::string_view();
    }
  if (!look.ok()) return false;

  out.service.assign(service);
  out.name.assign(kind->operation);
  out.parameters.clear();
  // An event whose only other member is its parameter map shows the map itself: {} for an empty
  // one, nothing for an event sent without.
  if (shown == 1 && !map.empty()) out.parameters.assign(map);
  Members members(call);
  bool first = true;
  while (members.Next(key, quoted, value)) {
    if (IsName(*kind, key, value)) out.name.assign(value.substr(1, value.size() - 2));
    if (!Shown(*kind, key, value) || (shown == 1 && !map.empty())) continue;
    out.parameters += first ? '{' : ',';
    first = false;
    out.parameters.append(quoted).append(1, ':').append(value);
  }
  if (!first) out.parameters += '}';
  return true;
}

// Room kept in each slot: the game's events fit it (a banner's impression, the longest, takes
// some 300 characters of parameters); a longer one makes its slot's room once.
constexpr size_t kServiceRoom = 24, kNameRoom = 48, kParametersRoom = 384;

EventLines::EventLines() {
  PrepareSlots([](EventEntry& entry) {
    entry.service.reserve(kServiceRoom);
    entry.name.reserve(kNameRoom);
    entry.parameters.reserve(kParametersRoom);
  });
  _previous = analytics::WatchCalls([this](std::string_view service, std::string_view call) {
    // Most calls are no events: those cost one look at the operation.
    if (!KindOf(call)) return;
    Push([&](EventEntry& entry) {
      if (ReadEvent(service, call, entry)) return;
      entry.service.assign(service);
      entry.name.assign("(unreadable)");
      entry.parameters.assign(call);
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
