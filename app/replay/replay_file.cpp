/*
 * Turns a Replay into JSON text and back, and carries that text to and from disk. Reading runs
 * from LoadReplay through ParseReplay to ReadReplay, which takes each object apart with Fields;
 * the first field that breaks a rule throws BadField, and ParseReplay turns it into a message with
 * the file's name and the JSON pointer. The frame count is read before the lists, because it
 * bounds the frames of input events and answers, and the hashes are checked against the whole run
 * last. Writing must produce just the keys that reading asks for, since an unexpected key is an
 * error.
 */
#include "app/replay/replay_file.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "app/replay/state_hash.h"
#include "platform/engine/loader/asset_files.h"
#include "platform/engine/loader/json_document.h"
#include "platform/engine/whole_file.h"
#include "platform/input.h"

namespace kb::app {
namespace {

// Read as authored files are (the same parser and limits: no key twice, nesting and numbers
// bounded); written with the plain kind, whose keys come out sorted.
using loader::Json;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kFormat = "kickback-replay";
constexpr int kVersion = 1;

// Serves both directions: KindName looks up the text when writing, ReadInput the kind when
// reading. A new kind needs its entry here, and its name in ReadInput's error message, which is
// spelled out by hand.
constexpr std::pair<InputEvent::Kind, const char*> kKindNames[] = {
    {InputEvent::Kind::Down, "down"},   {InputEvent::Kind::Move, "move"},
    {InputEvent::Kind::Up, "up"},       {InputEvent::Kind::KeyDown, "keydown"},
    {InputEvent::Kind::KeyUp, "keyup"}, {InputEvent::Kind::Cancel, "cancel"},
};

const char* KindName(InputEvent::Kind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "down";
}

bool IsPointer(InputEvent::Kind kind) {
  return kind == InputEvent::Kind::Down || kind == InputEvent::Kind::Move || kind == InputEvent::Kind::Up;
}

bool IsKey(InputEvent::Kind kind) {
  return kind == InputEvent::Kind::KeyDown || kind == InputEvent::Kind::KeyUp;
}

// Thrown inside the reader only, caught by ParseReplay.
struct BadField {
  std::string pointer;
  std::string problem;
};

// JSON pointer escaping, so that a slash inside a key is not taken for a step down: "a/b~c"
// becomes "a~1b~0c". Going through the key once, character by character, keeps the "~" of a fresh
// "~1" from being escaped again.
std::string Escaped(const std::string& key) {
  std::string out;
  for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return out;
}

// Reads one JSON object, naming every field by its JSON pointer; keys it was not asked about
// are an error (a typo must not silently mean "absent").
class Fields {
 public:
  // Keeps a reference to the value, not a copy, so the parsed document must outlive this object.
  // The root object has the empty pointer.
  Fields(const Json& value, std::string pointer) : _value(value), _pointer(std::move(pointer)) {
    if (!value.is_object()) throw BadField{Where(), "expected an object"};
  }
  ~Fields() = default;

  // The key counts as known even when it is absent, which is how optional fields get past
  // RejectUnknown. Returns a pointer into the document, or null for an absent key.
  const Json* Find(const std::string& key) {
    _known.insert(key);
    auto found = _value.find(key);
    return found == _value.end() ? nullptr : &*found;
  }
  const Json& Get(const std::string& key) {
    const Json* found = Find(key);
    if (!found) throw BadField{Where(), "missing \"" + key + "\""};
    return *found;
  }
  // A key as the pointer names it: cut, so a message stays one short line.
  std::string At(const std::string& key) const { return _pointer + "/" + Escaped(loader::Clip(key)); }
  std::string Where() const { return _pointer.empty() ? "/" : _pointer; }

  // Call it after the last Find or Get on the object: a valid key that has not been asked for yet
  // would be reported as unknown.
  void RejectUnknown() const {
    for (auto it = _value.begin(); it != _value.end(); ++it)
      if (!_known.contains(it.key())) throw BadField{At(it.key()), "unknown key"};
  }

  int64_t Integer(const std::string& key, int64_t min, int64_t max) {
    return IntegerValue(Get(key), At(key), min, max);
  }
  // Static, and given the value itself, so that launch preferences, whose names are not fixed, get
  // the same checks and wording as named fields.
  static int64_t IntegerValue(const Json& v, const std::string& at, int64_t min, int64_t max) {
    // The upper bound is left out when it is the largest int64_t, where it only stands for "no
    // limit": "expected a whole number from 1".
    const std::string range =
        "expected a whole number from " + std::to_string(min) +
        (max == std::numeric_limits<int64_t>::max() ? "" : " to " + std::to_string(max));
    // Goes by how the number is written: 3 passes, 3.0 is held as a floating-point value and is
    // refused.
    if (!v.is_number_integer()) throw BadField{at, range};
    // Must come before the signed read, which would wrap: 18446744073709551615 would turn into -1,
    // a value the range for launch preferences allows.
    if (v.is_number_unsigned() &&
        v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      throw BadField{at, range};
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max) throw BadField{at, range};
    return n;
  }
  double Number(const std::string& key) {
    const Json& v = Get(key);
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw BadField{At(key), "expected a number"};
    return v.get<double>();
  }
  std::string Text(const std::string& key) {
    const Json& v = Get(key);
    if (!v.is_string()) throw BadField{At(key), "expected a text"};
    return v.get<std::string>();
  }
  const Json& Array(const std::string& key) {
    const Json& v = Get(key);
    if (!v.is_array()) throw BadField{At(key), "expected a list"};
    return v;
  }

 private:
  const Json& _value;
  std::string _pointer;
  std::set<std::string> _known;
};

InputEvent ReadInput(const Json& item, const std::string& at, uint64_t frames) {
  Fields f(item, at);
  InputEvent e;
  // The max keeps the range from turning into "1 to 0" for a run of no frames. The cast to signed
  // cannot overflow, as ReadReplay takes no frame count above the int64_t maximum.
  e.frame = static_cast<uint64_t>(f.Integer("frame", 1, static_cast<int64_t>(std::max<uint64_t>(frames, 1))));
  const std::string kind = f.Text("event");
  const auto* named = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                   [&kind](const auto& entry) { return kind == entry.second; });
  if (named == std::end(kKindNames))
    throw BadField{f.At("event"),
                   "expected \"down\", \"move\", \"up\", \"keydown\", \"keyup\" or \"cancel\", not \"" +
                       loader::Clip(kind) + "\""};
  e.kind = named->first;
  // Only the fields that belong to the kind are asked for, so RejectUnknown below also refuses
  // misplaced ones, such as a "key" on a "down" event.
  if (IsPointer(e.kind)) {
    e.finger = static_cast<int>(f.Integer("finger", 0, std::numeric_limits<int>::max()));
    e.x = static_cast<float>(f.Number("x"));
    e.y = static_cast<float>(f.Number("y"));
  } else if (IsKey(e.kind)) {
    // Key code 0 is refused, and so is Count, which is one past the last code accepted.
    e.key = static_cast<int>(f.Integer("key", 1, static_cast<int64_t>(KeyCode::Count) - 1));
  }
  f.RejectUnknown();
  return e;
}

// Mirrors ReadInput: each kind gets the fields that function asks for and no others, or the
// written file could not be read back.
json InputJson(const InputEvent& e) {
  json j{{"frame", e.frame}, {"event", KindName(e.kind)}};
  if (IsPointer(e.kind)) {
    j["finger"] = e.finger;
    // The float widens to a double without loss, and the library prints enough digits to restore
    // that double, so reading it back gives the same float and the replay gets the same point.
    j["x"] = e.x;
    j["y"] = e.y;
  } else if (IsKey(e.kind)) {
    j["key"] = e.key;
  }
  return j;
}

// The channel must be named, but an empty answer is accepted as it stands.
OutsideAnswer ReadAnswer(const Json& item, const std::string& at, uint64_t frames) {
  Fields f(item, at);
  OutsideAnswer a;
  a.frame = static_cast<uint64_t>(f.Integer("frame", 1, static_cast<int64_t>(std::max<uint64_t>(frames, 1))));
  a.channel = f.Text("channel");
  if (a.channel.empty()) throw BadField{f.At("channel"), "expected a channel name, not an empty text"};
  a.answer = f.Text("answer");
  f.RejectUnknown();
  return a;
}

// The frame has no upper limit here; CheckHashesCoverTheRun compares it with the length of the run
// later and can give a clearer message.
StateHash ReadHash(const Json& item, const std::string& at) {
  Fields f(item, at);
  StateHash h;
  h.frame = static_cast<uint64_t>(f.Integer("frame", 1, std::numeric_limits<int64_t>::max()));
  const std::string text = f.Text("state");
  unsigned long long value = 0;
  int used = 0;
  // Two characters for "0x" and sixteen digits make 18. %n stores how many characters were
  // consumed and is not counted in sscanf's result, so success is 1; a text that breaks off at a
  // wrong character, as "0x12g..." does after 4, fails on `used`.
  if (text.size() != 18 || std::sscanf(text.c_str(), "0x%16llx%n", &value, &used) != 1 || used != 18)
    throw BadField{f.At("state"), "expected \"0x\" and 16 hex digits"};
  h.hash = value;
  f.RejectUnknown();
  return h;
}

// An absent list reads as an empty one. Entries may share a frame but not go back: 5, 5, 7 passes,
// while 5, 4 is reported at the second entry. Playback walks the lists with a cursor that only
// moves forward and relies on this order.
template <class T, class ReadFn>
std::vector<T> ReadList(Fields& top, const std::string& key, ReadFn read) {
  std::vector<T> out;
  if (!top.Find(key)) return out;
  const Json& list = top.Array(key);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = top.At(key) + "/" + std::to_string(i);
    out.push_back(read(list[i], at));
    if (out.size() > 1 && out[out.size() - 2].frame > out.back().frame)
      throw BadField{at + "/frame", "goes back in time: the list must be in frame order"};
  }
  return out;
}

// Every hash is one the replay compares (a hash is taken after every kHashEveryFrames-th frame,
// once), and the run is no longer than its hashes show: a recorded run ends at most
// kHashEveryFrames - 1 frames after its last hash, so a replay cannot ask for an endless run.
void CheckHashesCoverTheRun(const Replay& r) {
  // Gaps are accepted: with one hash per 60 frames, a list holding only frame 120 is fine for a
  // run of 150 frames.
  for (size_t i = 0; i < r.hashes.size(); ++i) {
    const uint64_t frame = r.hashes[i].frame;
    const std::string at = "/hashes/" + std::to_string(i) + "/frame";
    if (frame % kHashEveryFrames != 0)
      throw BadField{at, "no hash is taken at frame " + std::to_string(frame) + " (one after every " +
                             std::to_string(kHashEveryFrames) + "th frame)"};
    if (frame > r.frames)
      throw BadField{at, "frame " + std::to_string(frame) + " is after the run's last (" +
                             std::to_string(r.frames) + ")"};
    // Looking at the neighbour is enough to find duplicates, because ReadList has already made
    // sure that the frames never decrease.
    if (i > 0 && r.hashes[i - 1].frame == frame)
      throw BadField{at, "a second hash for frame " + std::to_string(frame)};
  }
  const uint64_t lastHash = r.hashes.empty() ? 0 : r.hashes.back().frame;
  // With hashes up to frame 120, a run may have 120 + 59 = 179 frames; at 180 another hash would
  // have been due. Without hashes the limit is 59.
  if (r.frames > lastHash + kHashEveryFrames - 1)
    throw BadField{"/frames",
                   std::to_string(r.frames) + " frames, but " +
                       (r.hashes.empty() ? std::string("no hash is recorded")
                                         : "the last hash is at frame " + std::to_string(lastHash)) +
                       ": a replay runs at most " + std::to_string(kHashEveryFrames - 1) +
                       " frames past its last hash"};
}

// A window's pixels, with room to spare.
constexpr int64_t kLargestScreen = 16384;

// The screen is written only when both sides are set: ReadReplay takes sizes from 1 up, so a 0
// would make the file unreadable, and leaving it out means the project settings' size.
json LaunchJson(const Replay& r, const json& prefs) {
  json launch{{"prefs", prefs}};
  if (r.screenWidth > 0 && r.screenHeight > 0)
    launch["screen"] = json{{"width", r.screenWidth}, {"height", r.screenHeight}};
  return launch;
}

// Format and version come first, so a file of another kind or version is told so instead of
// failing on some field it lacks or has in addition. Optional fields that are absent keep the
// defaults of Replay.
Replay ReadReplay(const Json& root) {
  Fields top(root, "");
  if (top.Text("format") != kFormat) throw BadField{"/format", std::string("expected \"") + kFormat + "\""};
  const int64_t version = top.Integer("version", 1, std::numeric_limits<int>::max());
  if (version != kVersion)
    throw BadField{"/version", "version " + std::to_string(version) +
                                   " is not one this build reads (it reads " + std::to_string(kVersion) +
                                   ")"};
  Replay r;
  if (top.Find("recordedBy")) r.recordedBy = top.Text("recordedBy");
  r.seed = static_cast<uint32_t>(top.Integer("seed", 0, std::numeric_limits<uint32_t>::max()));
  if (top.Find("scene")) r.scene = top.Text("scene");
  if (top.Find("frameSeconds")) {
    const double step = top.Number("frameSeconds");
    if (!(step > 0.0 && step <= 1.0))
      throw BadField{"/frameSeconds", "expected a number above 0 and at most 1"};
    r.frameSeconds = static_cast<float>(step);
  }
  r.frames = static_cast<uint64_t>(top.Integer("frames", 0, std::numeric_limits<int64_t>::max()));
  if (const Json* launch = top.Find("launch")) {
    Fields l(*launch, "/launch");
    if (const Json* prefs = l.Find("prefs")) {
      if (!prefs->is_object()) throw BadField{"/launch/prefs", "expected an object"};
      // Preference names are whatever the run had stored, so no key is unknown here; only the
      // values are checked, against the range of int, which is what the store takes.
      for (auto it = prefs->begin(); it != prefs->end(); ++it)
        r.launchPrefs.emplace_back(it.key(),
                                   static_cast<int>(Fields::IntegerValue(
                                       it.value(), l.At("prefs") + "/" + Escaped(loader::Clip(it.key())),
                                       std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    if (const Json* screen = l.Find("screen")) {
      Fields s(*screen, "/launch/screen");
      r.screenWidth = static_cast<int>(s.Integer("width", 1, kLargestScreen));
      r.screenHeight = static_cast<int>(s.Integer("height", 1, kLargestScreen));
      s.RejectUnknown();
    }
    l.RejectUnknown();
  }
  const uint64_t frames = r.frames;
  r.input = ReadList<InputEvent>(
      top, "input", [frames](const Json& v, const std::string& at) { return ReadInput(v, at, frames); });
  r.answers = ReadList<OutsideAnswer>(
      top, "answers", [frames](const Json& v, const std::string& at) { return ReadAnswer(v, at, frames); });
  r.hashes = ReadList<StateHash>(top, "hashes", ReadHash);
  // Stands after the last lookup at the top level, so that each valid key has been marked as known
  // by then.
  top.RejectUnknown();
  CheckHashesCoverTheRun(r);
  return r;
}

}  // namespace

// 18 characters and the closing zero fill the buffer of 19. The zero padding matters, since
// ReadHash insists on the full length: 255 gives "0x00000000000000ff".
std::string HashText(uint64_t hash) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, hash);
  return text;
}

// The outer object is put together by hand to control key order and line breaks; texts still go
// through json, which adds the quotes and escapes.
std::string ReplayToJson(const Replay& r) {
  std::ostringstream out;
  // Starts as an object because a default json value is null, and without any preferences "prefs":
  // null would be written, which ReadReplay refuses.
  json prefs = json::object();
  for (const auto& [key, value] : r.launchPrefs) prefs[key] = value;
  out << "{\n"
      << "  \"format\": " << json(kFormat) << ", \"version\": " << kVersion << ",\n"
      << "  \"recordedBy\": " << json(r.recordedBy) << ",\n"
      << "  \"seed\": " << r.seed << ", \"scene\": " << json(r.scene)
      << ", \"frameSeconds\": " << json(r.frameSeconds) << ", \"frames\": " << r.frames << ",\n"
      << "  \"launch\": " << LaunchJson(r, prefs).dump() << ",\n";
  // One entry per line: long runs stay readable and a diff shows where two runs part.
  auto list = [&out](const char* key, const auto& items, auto toJson, bool last) {
    out << "  \"" << key << "\": [";
    // The separator goes before each entry except the first, and `last` drops the comma after the
    // final list, as JSON allows no trailing commas.
    for (size_t i = 0; i < items.size(); ++i) out << (i ? ",\n    " : "\n    ") << toJson(items[i]).dump();
    out << (items.empty() ? "]" : "\n  ]") << (last ? "\n" : ",\n");
  };
  list("input", r.input, InputJson, false);
  list(
      "answers", r.answers,
      [](const OutsideAnswer& a) {
        return json{{"frame", a.frame}, {"channel", a.channel}, {"answer", a.answer}};
      },
      false);
  list(
      "hashes", r.hashes,
      [](const StateHash& h) {
        return json{{"frame", h.frame}, {"state", HashText(h.hash)}};
      },
      true);
  out << "}\n";
  return out.str();
}

std::string SaveReplay(const Replay& replay, const fs::path& file) {
  std::error_code ec;
  // The error code only keeps this from throwing and is not looked at; a problem with the folder
  // shows up in the write that follows. A bare file name has no parent to create.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (const std::string why = WriteWholeFile(file, ReplayToJson(replay)); !why.empty())
    return "cannot write the replay " + file.string() + ": " + why;
  return {};
}

// Only one of the two results is filled: the replay, or an error that starts with `name`. A text
// that is not JSON is reported with the parser's reason, a bad field with its pointer.
ReplayLoad ParseReplay(const std::string& text, const std::string& name) {
  Json root;
  if (const std::optional<std::string> error = loader::ParseDocument(text, root))
    return {std::nullopt, name + ": not a replay file (" + *error + ")"};
  try {
    return {ReadReplay(root), {}};
  } catch (const BadField& bad) {
    return {std::nullopt, name + ": " + bad.pointer + ": " + bad.problem};
  }
}

ReplayLoad LoadReplay(const fs::path& file) {
  std::string reason;
  const std::optional<std::string> text = loader::ReadBoundedFile(file, reason);
  // Depends on the exact wording of ReadBoundedFile's reason. With any other text the next line
  // still reports the failure, only in more general words.
  if (!text && reason == "file not found") return {std::nullopt, file.string() + ": no such replay file"};
  if (!text) return {std::nullopt, file.string() + ": " + reason};
  return ParseReplay(*text, file.string());
}

}  // namespace kb::app
