#pragma once
// One JSON object written straight into text, for the calls the stand-ins record often (an ad
// impression reports three every banner refresh). The text is the one the JSON library writes
// for the same object (compact, non-ASCII left as it is, bad UTF-8 replaced), and its room is
// kept from one object to the next: writing allocates nothing once warm.
//
//   JsonLine& line = ...;
//   line.Begin();
//   line.Key("name").String("ad_impression");
//   line.Key("parameters").BeginObject();
//   line.Key("value").Number(0.0012);
//   line.EndObject();
//   line.End();
//   log.AppendLine(line.text());
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace kb::analytics {

class JsonLine {
 public:
  // Starts a new object; the previous object's text is dropped.
  void Begin();
  void End() { EndObject(); }
  std::string_view text() const { return _text; }

  // A member's key; its value comes next.
  JsonLine& Key(std::string_view key);
  void String(std::string_view value);
  void Number(double value);  // null when not finite
  void Integer(int64_t value);
  void Bool(bool value);
  void Null();
  void BeginObject();
  void EndObject();

 private:
  void Separate();
  void Quoted(std::string_view text);

  std::string _text;
  bool _afterValue = false;  // the next member needs a comma
};

// This thread's line, for writing one call at a time: the services may be called from any
// thread.
JsonLine& ThreadLine();

// Writes the members of `entries` in order, a repeated key once at its first place with its
// last value: the object the JSON library builds by assigning them one by one. `key(e)` gives
// an entry's key, `value(line, e)` writes its value.
template <class Entries, class KeyOf, class WriteValue>
void WriteMembers(JsonLine& line, const Entries& entries, KeyOf key, WriteValue value) {
  const auto begin = std::begin(entries), end = std::end(entries);
  for (auto it = begin; it != end; ++it) {
    bool seen = false;
    for (auto before = begin; before != it && !seen; ++before) seen = key(*before) == key(*it);
    if (seen) continue;
    auto last = it;
    for (auto after = std::next(it); after != end; ++after)
      if (key(*after) == key(*it)) last = after;
    line.Key(key(*it));
    value(line, *last);
  }
}

}  // namespace kb::analytics
