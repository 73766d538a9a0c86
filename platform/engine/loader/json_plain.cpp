// The quick read of the plain JSON that authored files are: a document of ASCII text without
// escapes, well formed, no key twice in one object, every number in range, nested shallowly.
// Anything else (an error, an escape, a byte past ASCII, a byte-order mark, deep nesting) is
// refused with false, and the full event parser (json_document.cpp) reads the text instead,
// with its exact messages; what the quick read builds is what that parser builds.
//
// Numbers as nlohmann reads them: a whole number into a signed (with a minus) or unsigned
// 64-bit integer, and into a double when it does not fit; anything with a fraction or an
// exponent into a double, correctly rounded as strtod rounds.
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/compat.h"
#include "platform/engine/loader/json_document.h"

namespace kb::loader {

namespace {

// Deeper documents go to the full parser, which knows the limit and says so.
constexpr int kPlainDepth = 64;
// Objects up to this many members look for a repeated key among the members; larger ones
// (rare) go to the full parser, which keeps a set.
constexpr size_t kPlainMembers = 64;

class PlainReader {
 public:
  // The scratch lists of every depth exist from the start: a list in use is never moved.
  explicit PlainReader(std::string_view text)
      : _at(text.data()),
        _end(text.data() + text.size()),
        _elements(kPlainDepth + 1),
        _members(kPlainDepth + 1) {}

  bool Document(Json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return _at == _end;
  }

 private:
  void SkipSpace() {
    while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
  }

  bool Literal(std::string_view word) {
    if (static_cast<size_t>(_end - _at) < word.size() || std::string_view(_at, word.size()) != word)
      return false;
    _at += word.size();
    return true;
  }

  bool Value(Json& out, int depth) {
    if (_at == _end) return false;
    switch (*_at) {
      case '{':
        return Object(out, depth + 1);
      case '[':
        return Array(out, depth + 1);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        if (!Literal("true")) return false;
        out = true;
        return true;
      case 'f':
        if (!Literal("false")) return false;
        out = false;
        return true;
      case 'n':
        if (!Literal("null")) return false;
        out = nullptr;
        return true;
      default:
        return Number(out);
    }
  }

  // Plain text only: an escape, a control character or a byte past ASCII is the full parser's.
  bool String(std::string& out) {
    const char* start = ++_at;
    while (_at < _end) {
      const auto c = static_cast<unsigned char>(*_at);
      if (c == '"') {
        out.assign(start, _at);
        ++_at;
        return true;
      }
      if (c == '\\' || c < 0x20 || c >= 0x80) return false;
      ++_at;
    }
    return false;
  }

  bool Number(Json& out) {
    const char* start = _at;
    const bool negative = _at < _end && *_at == '-';
    if (negative) ++_at;
    if (_at == _end || *_at < '0' || *_at > '9') return false;
    if (*_at == '0') {
      ++_at;
    } else {
      while (_at < _end && *_at >= '0' && *_at <= '9') ++_at;
    }
    bool whole = true;
    if (_at < _end && *_at == '.') {
      whole = false;
      ++_at;
      if (_at == _end || *_at < '0' || *_at > '9') return false;
      while (_at < _end && *_at >= '0' && *_at <= '9') ++_at;
    }
    if (_at < _end && (*_at == 'e' || *_at == 'E')) {
      whole = false;
      ++_at;
      if (_at < _end && (*_at == '+' || *_at == '-')) ++_at;
      if (_at == _end || *_at < '0' || *_at > '9') return false;
      while (_at < _end && *_at >= '0' && *_at <= '9') ++_at;
    }
    if (whole && negative) {
      int64_t v = 0;
      if (std::from_chars(start, _at, v).ec == std::errc()) {
        out = v;
        return true;
      }
    } else if (whole) {
      uint64_t v = 0;
      if (std::from_chars(start, _at, v).ec == std::errc()) {
        out = v;
        return true;
      }
    }
    double v = 0;
    const std::from_chars_result read = kb::FloatFromChars(start, _at, v);
    // Out of a double's range (or not quite a number) is the full parser's to report.
    if (read.ec != std::errc() || read.ptr != _at) return false;
    out = v;
    return true;
  }

  // Elements and members are gathered on a stack of scratch lists, one per depth, and moved into
  // a list of their exact size: no list grows (and moves its contents) element by element.
  bool Array(Json& out, int depth) {
    if (depth > kPlainDepth) return false;
    ++_at;
    out = Json::array();
    SkipSpace();
    if (_at < _end && *_at == ']') {
      ++_at;
      return true;
    }
    std::vector<Json>& scratch = Scratch(_elements, depth);
    for (;;) {
      SkipSpace();
      scratch.emplace_back();
      if (!Value(scratch.back(), depth)) return false;
      SkipSpace();
      if (_at == _end) return false;
      if (*_at == ']') {
        ++_at;
        break;
      }
      if (*_at++ != ',') return false;
    }
    auto& elements = out.get_ref<Json::array_t&>();
    elements.reserve(scratch.size());
    for (Json& e : scratch) elements.push_back(std::move(e));
    return true;
  }

  bool Object(Json& out, int depth) {
    if (depth > kPlainDepth) return false;
    ++_at;
    out = Json::object();
    SkipSpace();
    if (_at < _end && *_at == '}') {
      ++_at;
      return true;
    }
    std::vector<std::pair<std::string, Json>>& scratch = Scratch(_members, depth);
    for (;;) {
      SkipSpace();
      if (_at == _end || *_at != '"' || scratch.size() >= kPlainMembers) return false;
      std::string key;
      if (!String(key)) return false;
      for (const auto& member : scratch)
        if (member.first == key) return false;
      SkipSpace();
      if (_at == _end || *_at++ != ':') return false;
      SkipSpace();
      scratch.emplace_back(std::move(key), nullptr);
      if (!Value(scratch.back().second, depth)) return false;
      SkipSpace();
      if (_at == _end) return false;
      if (*_at == '}') {
        ++_at;
        break;
      }
      if (*_at++ != ',') return false;
    }
    // Members in order, as the full parser's builder appends them.
    auto& members = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
    members.reserve(scratch.size());
    for (auto& [key, value] : scratch) members.emplace_back(std::move(key), std::move(value));
    return true;
  }

  // The scratch list of a depth (1 to kPlainDepth), emptied.
  template <class T>
  static std::vector<T>& Scratch(std::vector<std::vector<T>>& lists, int depth) {
    std::vector<T>& list = lists[static_cast<size_t>(depth)];
    list.clear();
    return list;
  }

  const char* _at;
  const char* _end;
  std::vector<std::vector<Json>> _elements;
  std::vector<std::vector<std::pair<std::string, Json>>> _members;
};

}  // namespace

bool ParsePlainDocument(std::string_view text, Json& out) {
  Json document;
  if (!PlainReader(text).Document(document)) return false;
  out = std::move(document);
  return true;
}

}  // namespace kb::loader
