// Authored JSON text into a document, through nlohmann's event parser so that nesting, repeated
// keys and numbers out of range are caught where they stand, with their line and column.
#include "platform/engine/loader/json_document.h"

#include <cstdio>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace kb::loader {

namespace {

// Reads the text and leaves in a shared cursor how far the parser has read, so an event knows
// where in the text it stands.
class TrackedChar {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedChar(const char* at, const char** cursor) : _at(at), _cursor(cursor) {}
  reference operator*() const { return *_at; }
  TrackedChar& operator++() {
    *_cursor = ++_at;
    return *this;
  }
  TrackedChar operator++(int) {
    TrackedChar before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedChar& other) const { return _at == other._at; }
  bool operator!=(const TrackedChar& other) const { return _at != other._at; }

 private:
  const char* _at;
  const char** _cursor;
};

// Where the string token that ends just before `end` begins: its opening quote.
size_t StringStart(std::string_view text, size_t end) {
  if (end < 2) return 0;
  for (size_t i = end - 1; i-- > 0;) {
    if (text[i] != '"') continue;
    size_t slashes = 0;
    while (slashes < i && text[i - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 0) return i;
  }
  return 0;
}

// nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 7: <what>";
// the token it quotes after "last read: " can be the whole rest of a long line.
std::string SyntaxError(const std::string& full, std::string_view text, size_t position) {
  std::string what = full;
  int line = 0, column = 0;
  const size_t at = full.find("at line ");
  const size_t colon = full.find(": ", at == std::string::npos ? 0 : at);
  std::string place;
  if (at != std::string::npos && colon != std::string::npos &&
      std::sscanf(full.c_str() + at, "at line %d, column %d", &line, &column) == 2) {
    place = "line " + std::to_string(line) + ", column " + std::to_string(column);
    what = full.substr(colon + 2);
  } else {
    place = LineAndColumn(text, position);
  }
  if (const size_t quoted = what.find("last read: '"); quoted != std::string::npos) {
    const size_t from = quoted + 12;
    std::string token = what.substr(from);
    if (!token.empty() && token.back() == '\'') token.pop_back();
    what = what.substr(0, from) + Clip(token) + "'";
  }
  return place + ": invalid JSON: " + what;
}

// Builds the document from the parser's events (what nlohmann's own builder does), refusing
// what the limits forbid. Members are appended without nlohmann's per-key search, which would
// make an object of n keys cost n².
class DocumentBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  DocumentBuilder(std::string_view text, const char* const* cursor, Json& root)
      : _text(text), _cursor(cursor), _root(root) {}

  const std::optional<std::string>& error() const { return _error; }

  bool null() { return Place(nullptr) != nullptr; }
  bool boolean(bool v) { return Place(v) != nullptr; }
  bool number_integer(number_integer_t v) { return Place(v) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return Place(v) != nullptr; }
  bool number_float(number_float_t v, const string_t&) { return Place(v) != nullptr; }
  bool string(string_t& v) { return Place(std::move(v)) != nullptr; }
  bool binary(binary_t& v) { return Place(Json::binary(std::move(v))) != nullptr; }
  bool start_object(size_t) { return Open(Json::object()); }
  bool start_array(size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(string_t& k) {
    if (!_keys.back().insert(k).second) {
      const size_t end = Offset();
      return Fail(StringStart(_text, end), "duplicate key \"" + Clip(k) + "\"");
    }
    _key = std::move(k);
    return true;
  }

  bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&e)) {
      const size_t start = position >= token.size() ? position - token.size() : 0;
      return Fail(start, "number out of range: " + Clip(token));
    }
    _error = SyntaxError(e.what(), _text, position);
    return false;
  }

 private:
  size_t Offset() const { return static_cast<size_t>(*_cursor - _text.data()); }

  bool Fail(size_t offset, const std::string& what) {
    _error = LineAndColumn(_text, offset) + ": " + what;
    return false;
  }

  Json* Place(Json&& value) {
    if (_open.empty()) {
      _root = std::move(value);
      return &_root;
    }
    Json& parent = *_open.back();
    if (parent.is_array()) {
      auto& elements = parent.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    auto& members = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
    members.emplace_back(std::move(_key), std::move(value));
    return &members.back().second;
  }

  bool Open(Json&& container) {
    if (_open.size() >= static_cast<size_t>(kMaxJsonDepth))
      return Fail(Offset() - 1, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    const bool object = container.is_object();
    _open.push_back(Place(std::move(container)));
    if (object) _keys.emplace_back();
    return true;
  }

  bool Close() {
    if (_open.back()->is_object()) _keys.pop_back();
    _open.pop_back();
    return true;
  }

  std::string_view _text;
  const char* const* _cursor;
  Json& _root;
  std::vector<Json*> _open;                            // containers being filled, outermost first
  std::vector<std::unordered_set<std::string>> _keys;  // keys so far of each open object
  std::string _key;                                    // of the member whose value comes next
  std::optional<std::string> _error;
};

}  // namespace

std::optional<std::string> ParseDocument(std::string_view text, Json& out) {
  if (ParsePlainDocument(text, out)) return std::nullopt;
  out = nullptr;
  const char* cursor = text.data();
  DocumentBuilder builder(text, &cursor, out);
  const TrackedChar first(text.data(), &cursor), last(text.data() + text.size(), &cursor);
  const bool parsed = Json::sax_parse(first, last, &builder);
  if (parsed && !builder.error()) return std::nullopt;
  out = nullptr;
  return builder.error().value_or(LineAndColumn(text, static_cast<size_t>(cursor - text.data())) +
                                  ": invalid JSON");
}

std::string Clip(std::string_view text) {
  size_t n = text.size();
  const bool cut = n > kMaxEchoed;
  if (cut) {
    n = kMaxEchoed;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::string out(text.substr(0, n));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (cut) out += "...";
  return out;
}

std::string LineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

}  // namespace kb::loader
