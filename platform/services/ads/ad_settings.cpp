/*
 * Turns the JSON text of the ad settings asset into an AdSettings, starting from the defaults and
 * replacing only what the file names. LoadAdSettings fetches the text and logs problems;
 * ParseAdSettings checks the syntax, then walks the sections with one Reader. The Reader's methods
 * share a single error string: once it is filled, later reads do nothing, so the section functions
 * need no checks between members. The result is all or nothing, since values collect in a copy
 * that replaces the caller's settings only when no error was recorded.
 */
#include "platform/services/ads/ad_settings.h"

#include <charconv>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/compat.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/http.h"

namespace kb::ads {

namespace {

using Json = nlohmann::json;

constexpr const char* kSettingsPath = "settings/ads.json";

// Reads one object of the file; the first error wins and names its JSON pointer.
class Reader {
 public:
  // The string behind `error` must be empty at the start, because emptiness is what ok() takes for
  // success, and it must outlive the reader, which keeps only the pointer.
  Reader(std::string displayPath, std::string* error) : _path(std::move(displayPath)), _error(error) {}

  bool ok() const { return _error->empty(); }
  void Fail(const std::string& pointer, const std::string& why) {
    if (ok()) *_error = _path + ": " + pointer + ": " + why;
  }

  // The object at `pointer` with only the given members, or nullptr (absent, or an error).
  const Json* Object(const Json& parent, const std::string& pointer, const char* key,
                     std::initializer_list<const char*> known) {
    const Json* v = Member(parent, key);
    if (!v) return nullptr;
    const std::string at = pointer + "/" + key;
    if (!v->is_object()) return Fail(at, "expected an object"), nullptr;
    // A misspelt member is an error rather than a silently kept default: "fillrate" in the banner
    // section fails at /network/banner/fillrate. A new setting therefore has to be added to the
    // caller's list of known names as well as read.
    for (const auto& [name, value] : v->items()) {
      bool found = false;
      for (const char* k : known) found = found || name == k;
      if (!found) return Fail(at + "/" + name, "unknown setting"), nullptr;
    }
    return v;
  }
  void Text(const Json& o, const std::string& at, const char* key, std::string& out) {
    if (const Json* v = Member(o, key)) {
      if (!v->is_string()) return Fail(at + "/" + key, "expected text");
      out = v->get<std::string>();
    }
  }
  // An absent key leaves the optional as it was, so "not set" stays distinct from an empty text.
  // The ok() test keeps the empty temporary from being stored when the value has the wrong type.
  void Text(const Json& o, const std::string& at, const char* key, std::optional<std::string>& out) {
    std::string s;
    if (!Member(o, key)) return;
    Text(o, at, key, s);
    if (ok()) out = s;
  }
  void Bool(const Json& o, const std::string& at, const char* key, bool& out) {
    if (const Json* v = Member(o, key)) {
      if (!v->is_boolean()) return Fail(at + "/" + key, "expected true or false");
      out = v->get<bool>();
    }
  }
  // Both limits are allowed values, and `out` is written only after the check, so a refused number
  // leaves the earlier value in place.
  void Number(const Json& o, const std::string& at, const char* key, double& out, double min, double max) {
    if (const Json* v = Member(o, key)) {
      if (!v->is_number()) return Fail(at + "/" + key, "expected a number");
      const double d = v->get<double>();
      if (d < min || d > max)
        return Fail(at + "/" + key, "expected a number from " + Str(min) + " to " + Str(max));
      out = d;
    }
  }
  // Starts from the current value, so when the key is absent or refused the same number is written
  // back; a float survives the trip through double unchanged.
  void Number(const Json& o, const std::string& at, const char* key, float& out, double min, double max) {
    double d = out;
    Number(o, at, key, d, min, max);
    out = static_cast<float>(d);
  }
  void Integer(const Json& o, const std::string& at, const char* key, int& out) {
    if (const Json* v = Member(o, key)) {
      // The JSON library keeps integers and floating-point numbers apart by how they are written,
      // so 3 is accepted while 3.0 is refused.
      if (!v->is_number_integer() || v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX)
        return Fail(at + "/" + key, "expected a 32-bit integer");
      out = v->get<int>();
    }
  }
  // An array element has no key to look up through Member, so this overload tests for an earlier
  // error itself. The index becomes the last part of the pointer, as in
  // /network/banner/loadErrorCodes/2.
  void Integer(const Json& list, const std::string& at, size_t index, int& out) {
    if (!ok()) return;
    const Json& v = list[index];
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
      return Fail(at + "/" + std::to_string(index), "expected a 32-bit integer");
    out = v.get<int>();
  }
  // Separate from Integer because a seed uses the full unsigned range: 3000000000 is valid here
  // but too large for an int.
  void Seed(const Json& o, const std::string& at, const char* key, uint32_t& out) {
    if (const Json* v = Member(o, key)) {
      if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > UINT32_MAX)
        return Fail(at + "/" + key, "expected a whole number from 0 to 4294967295");
      out = v->get<uint32_t>();
    }
  }
  // A list in the file replaces the default one as a whole; the two are never merged. An empty
  // list is refused, so leaving the key out is the way to keep the default.
  void IntegerList(const Json& o, const std::string& at, const char* key, std::vector<int>& out) {
    const Json* v = Member(o, key);
    if (!v) return;
    if (!v->is_array() || v->empty()) return Fail(at + "/" + key, "expected a list of at least one integer");
    std::vector<int> list(v->size());
    // After a bad entry the remaining calls return at once, and the half-filled list is dropped
    // because ok() is false below.
    for (size_t i = 0; i < v->size(); ++i) Integer(*v, at + "/" + key, i, list[i]);
    if (ok()) out = std::move(list);
  }
  void TextList(const Json& o, const std::string& at, const char* key, std::vector<std::string>& out) {
    const Json* v = Member(o, key);
    if (!v) return;
    if (!v->is_array() || v->empty()) return Fail(at + "/" + key, "expected a list of at least one text");
    std::vector<std::string> list;
    for (size_t i = 0; i < v->size(); ++i) {
      if (!(*v)[i].is_string()) return Fail(at + "/" + key + "/" + std::to_string(i), "expected text");
      list.push_back((*v)[i].get<std::string>());
    }
    out = std::move(list);
  }

 private:
  // Every lookup by key goes through here, which is what makes the first error stop all later
  // reads. A key whose value is JSON null counts as present, so it ends in a type error instead of
  // keeping the default.
  const Json* Member(const Json& o, const char* key) {
    if (!ok() || !o.is_object() || !o.contains(key)) return nullptr;
    return &o.at(key);
  }
  static std::string Str(double d) {
    char text[32];
    // The returned pointer marks the end of the digits, so the string is built from that range and
    // needs no terminating zero.
    return std::string(text, kb::FloatToChars(text, text + sizeof text, d).ptr);
  }
  std::string _path;
  std::string* _error;
};

// One hour, the upper limit for every duration read below.
constexpr double kMaxSeconds = 3600.0;

void ReadFullScreen(Reader& r, const Json& network, const char* key, FullScreenFormatSettings& f) {
  const Json* o =
      r.Object(network, "/network", key,
               {"loadLatencySeconds", "fillRate", "loadErrorCodes", "displayFailureRate", "displayErrorCode",
                "adLengthSeconds", "closableAfterSeconds", "revenuePerImpression"});
  // Null means either that the section is absent, which keeps its defaults, or that it was refused
  // and the error is already recorded; both end the same way here.
  if (!o) return;
  const std::string at = std::string("/network/") + key;
  r.Number(*o, at, "loadLatencySeconds", f.loadLatencySeconds, 0.0, kMaxSeconds);
  r.Number(*o, at, "fillRate", f.fillRate, 0.0, 1.0);
  r.IntegerList(*o, at, "loadErrorCodes", f.loadErrorCodes);
  r.Number(*o, at, "displayFailureRate", f.displayFailureRate, 0.0, 1.0);
  r.Integer(*o, at, "displayErrorCode", f.displayErrorCode);
  r.Number(*o, at, "adLengthSeconds", f.adLengthSeconds, 0.0, kMaxSeconds);
  r.Number(*o, at, "closableAfterSeconds", f.closableAfterSeconds, 0.0, kMaxSeconds);
  r.Number(*o, at, "revenuePerImpression", f.revenuePerImpression, 0.0, 1000.0);
}

void ReadBanner(Reader& r, const Json& network, BannerSettings& b) {
  const Json* o = r.Object(
      network, "/network", "banner",
      {"loadLatencySeconds", "fillRate", "loadErrorCodes", "refreshSeconds", "revenuePerImpression"});
  if (!o) return;
  const std::string at = "/network/banner";
  r.Number(*o, at, "loadLatencySeconds", b.loadLatencySeconds, 0.0, kMaxSeconds);
  r.Number(*o, at, "fillRate", b.fillRate, 0.0, 1.0);
  r.IntegerList(*o, at, "loadErrorCodes", b.loadErrorCodes);
  // The lower limit is 1 here, while the other durations may be 0, so a file cannot ask for a
  // refresh interval below one second.
  r.Number(*o, at, "refreshSeconds", b.refreshSeconds, 1.0, kMaxSeconds);
  r.Number(*o, at, "revenuePerImpression", b.revenuePerImpression, 0.0, 1000.0);
}

void ReadNetwork(Reader& r, const Json& root, AdNetworkSettings& n) {
  const Json* o = r.Object(
      root, "", "network",
      {"seed", "online", "connectivityLatencySeconds", "offlineErrorCode", "initialisationDelaySeconds",
       "networkNames", "interstitial", "rewarded", "appOpen", "banner"});
  if (!o) return;
  r.Seed(*o, "/network", "seed", n.seed);
  r.Bool(*o, "/network", "online", n.online);
  r.Number(*o, "/network", "connectivityLatencySeconds", n.connectivityLatencySeconds, 0.0, kMaxSeconds);
  r.Integer(*o, "/network", "offlineErrorCode", n.offlineErrorCode);
  r.Number(*o, "/network", "initialisationDelaySeconds", n.initialisationDelaySeconds, 0.0, kMaxSeconds);
  r.TextList(*o, "/network", "networkNames", n.networkNames);
  ReadFullScreen(r, *o, "interstitial", n.interstitial);
  ReadFullScreen(r, *o, "rewarded", n.rewarded);
  ReadFullScreen(r, *o, "appOpen", n.appOpen);
  ReadBanner(r, *o, n.banner);
}

}  // namespace

// Returns an empty string on success, otherwise one message with the file, the JSON pointer and
// the reason. `out` is also an input: its values stand for whatever the text leaves out, and on
// failure it is left untouched.
std::string ParseAdSettings(const std::string& text, const std::string& displayPath, AdSettings& out) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return displayPath + ": invalid JSON at byte " + std::to_string(e.byte);
  }
  std::string error;
  Reader r(displayPath, &error);
  if (!root.is_object()) return displayPath + ": /: expected an object";
  // The root is not read through Object, so its member names are checked here. The loop may meet
  // several unknown names, but Fail keeps only the first.
  for (const auto& [name, value] : root.items())
    if (name != "app" && name != "connectivity" && name != "network") r.Fail("/" + name, "unknown setting");

  AdSettings s = out;
  if (const Json* app = r.Object(root, "", "app",
                                 {"maxSdkKey", "BannerAdUnitId_Android", "InterstitialAdUnitId_Android",
                                  "RewardedAdUnitId_Android", "AppOpenAdUnitId"})) {
    r.Text(*app, "/app", "maxSdkKey", s.app.maxSdkKey);
    r.Text(*app, "/app", "BannerAdUnitId_Android", s.app.bannerAdUnitId);
    r.Text(*app, "/app", "InterstitialAdUnitId_Android", s.app.interstitialAdUnitId);
    r.Text(*app, "/app", "RewardedAdUnitId_Android", s.app.rewardedAdUnitId);
    r.Text(*app, "/app", "AppOpenAdUnitId", s.app.appOpenAdUnitId);
  }
  if (const Json* c = r.Object(root, "", "connectivity", {"url", "timeoutSeconds"})) {
    r.Text(*c, "/connectivity", "url", s.app.connectivityUrl);
    // The page is asked for real wherever the file is used: it gets the client's own rule.
    if (r.ok() && c->contains("url"))
      if (const std::string refused = Http::RefusedAddress(s.app.connectivityUrl); !refused.empty())
        r.Fail("/connectivity/url", refused);
    r.Number(*c, "/connectivity", "timeoutSeconds", s.app.connectivityTimeoutSeconds, 0.0, kMaxSeconds);
  }
  // Called even after an error above; the lookup of "network" then yields null and nothing is
  // read.
  ReadNetwork(r, root, s.network);
  if (!error.empty()) return error;
  out = std::move(s);
  return {};
}

AdSettings LoadAdSettings() {
  AdSettings settings;
  const std::string displayPath = std::string("assets/") + kSettingsPath;
  Engine* engine = Engine::CurrentOrNull();
  // Preset so that having no current engine, where ReadText is not called, is reported like a
  // missing file. The comparison below depends on this exact wording.
  std::string reason = "file not found";
  const std::optional<std::string> text =
      engine ? engine->assets().ReadText(kSettingsPath, &reason) : std::nullopt;
  if (!text && reason == "file not found") {
    Log::Warning(displayPath + ": missing; the ad network runs with its defaults and no ad identifiers");
    return settings;
  }
  // A folder, a file too large, one that cannot be read: said as the loader says it.
  if (!text) {
    Log::Error(displayPath + ": " + reason +
               " (the ad network runs with its defaults and no ad identifiers)");
    return settings;
  }
  // On an error `settings` still holds the defaults, so one bad value discards the whole file,
  // including the members that were read correctly.
  if (std::string error = ParseAdSettings(*text, displayPath, settings); !error.empty())
    Log::Error(error + " (the ad network runs with its defaults and no ad identifiers)");
  return settings;
}

}  // namespace kb::ads
