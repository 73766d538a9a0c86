/*
 * Turns the JSON text of a settings file into a typed struct, or into one message that says where
 * the text is wrong. LoadSettings reads the asset and picks the ParseSettings overload for its
 * type; that overload parses the root, then lets a Reader check names and types field by field.
 * The Reader remembers its first error and ignores everything after it, so the overloads can list
 * their reads without testing each one. Values gather in a copy that replaces the caller's struct
 * only when no error was noted.
 */
#include "platform/services/analytics/settings.h"

#include "platform/engine/engine_core.h"
#include "platform/engine/loader/json_document.h"
#include "platform/engine/log.h"
#include "platform/mobile_analytics.h"

namespace kb::analytics {

namespace {

// A key as one JSON-pointer token ("~" and "/" escaped).
std::string EscapeToken(const std::string& key) {
  // One pass over the characters, so the "~" of a fresh "~1" is not escaped a second time: a/b~c
  // becomes a~1b~0c.
  std::string out;
  for (char ch : loader::Clip(key)) {
    if (ch == '~') {
      out += "~0";
    } else if (ch == '/') {
      out += "~1";
    } else {
      out += ch;
    }
  }
  return out;
}

// Reading one settings object; the first error wins and names its JSON pointer.
class Reader {
 public:
  // Only a reference to the root is kept, so the parsed document must outlive the reader.
  Reader(const Json& root, std::string displayPath) : _root(root), _path(std::move(displayPath)) {}

  const std::string& error() const { return _error; }

  void Text(const char* pointer, std::string& out) {
    // Null means either an absent setting or an earlier error; in both cases `out` keeps its
    // value.
    const Json* v = At(pointer);
    if (!v) return;
    if (!v->is_string()) return Fail(pointer, "expected text");
    out = v->get<std::string>();
  }
  void Bool(const char* pointer, bool& out) {
    const Json* v = At(pointer);
    if (!v) return;
    if (!v->is_boolean()) return Fail(pointer, "expected true or false");
    out = v->get<bool>();
  }
  // An object whose every member is text.
  void TextObject(const char* pointer, Json& out) {
    const Json* v = At(pointer);
    if (!v) return;
    if (!v->is_object()) return Fail(pointer, "expected an object");
    // All members are checked before the assignment, which replaces the whole object and does not
    // merge it with the old one.
    for (const auto& [key, value] : v->items())
      if (!value.is_string()) return Fail(std::string(pointer) + "/" + EscapeToken(key), "expected text");
    out = *v;
  }
  // Any other member of the object at `pointer` ("" for the root) is a mistyped setting.
  void RejectUnknown(const std::string& pointer, std::initializer_list<const char*> known) {
    if (!_error.empty()) return;
    const Json::json_pointer p(pointer);
    // An absent or non-object value passes without an error here; a caller that needs an object
    // must check that itself.
    if (!_root.contains(p) || !_root.at(p).is_object()) return;
    for (const auto& [key, value] : _root.at(p).items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) return Fail(pointer + "/" + EscapeToken(key), "unknown setting");
    }
  }
  void Fail(const std::string& pointer, const std::string& why) {
    if (_error.empty()) _error = _path + ": " + pointer + ": " + why;
  }

 private:
  // The value at a pointer, or nullptr when it is absent (absent settings keep their defaults).
  const Json* At(const char* pointer) {
    // After an error every setting reads as absent, which turns the remaining reads into no-ops.
    if (!_error.empty()) return nullptr;
    // The pointer must be empty or begin with "/"; the JSON library throws on other text.
    const Json::json_pointer p(pointer);
    if (!_root.contains(p)) return nullptr;
    return &_root.at(p);
  }

  const Json& _root;
  std::string _path;
  std::string _error;
};

// Parses text into a root object with the limits of every authored file; the error names the
// file, line and column.
std::string ParseRoot(const std::string& text, const std::string& displayPath, Json& root) {
  if (std::optional<std::string> error = loader::ParseDocument(text, root))
    return displayPath + ": " + *error;
  if (!root.is_object()) return displayPath + ": /: expected an object";
  return {};
}

}  // namespace

std::string ParseSettings(const std::string& text, const std::string& displayPath,
                          GameAnalyticsSettings& out) {
  Json root;
  if (std::string e = ParseRoot(text, displayPath, root); !e.empty()) return e;
  // Starting from `out` gives absent settings their present values, and a failure halfway leaves
  // the caller's struct untouched.
  GameAnalyticsSettings s = out;
  Reader r(root, displayPath);
  // Names are checked before values, so a misspelt key is reported ahead of a wrong type:
  // {"gamekey": 1} ends in "/gamekey: unknown setting".
  r.RejectUnknown("", {"gameKey", "secretKey", "remoteConfigs"});
  r.Text("/gameKey", s.gameKey);
  r.Text("/secretKey", s.secretKey);
  // The reader would miss this case: with "remoteConfigs": 5, RejectUnknown skips the value and
  // the reads below it find nothing, so the defaults would pass silently. Testing contains first
  // also keeps operator[] from inserting a null member.
  if (root.contains("remoteConfigs") && !root["remoteConfigs"].is_object())
    r.Fail("/remoteConfigs", "expected an object");
  r.RejectUnknown("/remoteConfigs", {"ready", "values"});
  r.Bool("/remoteConfigs/ready", s.remoteConfigsReady);
  r.TextObject("/remoteConfigs/values", s.remoteConfigs);
  if (!r.error().empty()) return r.error();
  out = std::move(s);
  return {};
}

std::string ParseSettings(const std::string& text, const std::string& displayPath,
                          EventAnalyticsSettings& out) {
  Json root;
  if (std::string e = ParseRoot(text, displayPath, root); !e.empty()) return e;
  EventAnalyticsSettings s = out;
  Reader r(root, displayPath);
  // Both settings are optional; only their names and types are checked, so an empty text is
  // accepted.
  r.RejectUnknown("", {"gameId", "secretKey"});
  r.Text("/gameId", s.gameId);
  r.Text("/secretKey", s.secretKey);
  if (!r.error().empty()) return r.error();
  out = std::move(s);
  return {};
}

std::string ParseSettings(const std::string& text, const std::string& displayPath,
                          MobileAnalyticsSettings& out) {
  Json root;
  if (std::string e = ParseRoot(text, displayPath, root); !e.empty()) return e;
  MobileAnalyticsSettings s = out;
  Reader r(root, displayPath);
  r.RejectUnknown("", {"dependencyStatus"});
  r.Text("/dependencyStatus", s.dependencyStatus);
  DependencyStatus status;
  // The parsed status is used only as a check, and the struct keeps the text. When the key is
  // absent, the text already in `out` is checked instead.
  if (r.error().empty() && !ParseDependencyStatus(s.dependencyStatus, status))
    r.Fail("/dependencyStatus", "unknown status \"" + loader::Clip(s.dependencyStatus) + "\"");
  if (!r.error().empty()) return r.error();
  out = std::move(s);
  return {};
}

template <class Settings>
Settings LoadSettings(const std::string& assetPath) {
  Settings settings;
  const std::string displayPath = "assets/" + assetPath;
  Engine* engine = Engine::CurrentOrNull();
  // This initial value also covers the case without an engine, which then counts as a missing file
  // and gives a warning, not an error.
  std::string reason = "file not found";
  const std::optional<std::string> text =
      engine ? engine->assets().ReadText(assetPath, &reason) : std::nullopt;
  // The match is on the exact words, so they must stay the same as the reason ReadText gives for a
  // missing file.
  if (!text && reason == "file not found") {
    Log::Warning(displayPath + ": missing; the stand-in runs with its defaults");
    return settings;
  }
  if (!text) {
    Log::Error(displayPath + ": " + reason + " (the stand-in runs with its defaults)");
    return settings;
  }
  // A failed parse leaves `settings` as constructed, so the return below still hands back the
  // defaults.
  if (std::string error = ParseSettings(*text, displayPath, settings); !error.empty())
    Log::Error(error + " (the stand-in runs with its defaults)");
  return settings;
}

// The template body is visible only in this file, so each settings type needs its line here, along
// with a ParseSettings overload.
template GameAnalyticsSettings LoadSettings<GameAnalyticsSettings>(const std::string&);
template EventAnalyticsSettings LoadSettings<EventAnalyticsSettings>(const std::string&);
template MobileAnalyticsSettings LoadSettings<MobileAnalyticsSettings>(const std::string&);

}  // namespace kb::analytics
