/*
 * Builds the text of a JSON object by appending to one string, with a single flag to place the
 * commas. Keys and values both pass through Separate, and Key then clears the flag so that its
 * value follows the colon without a comma. Nesting is not tracked: for valid text the caller must
 * give each value a key and each BeginObject an EndObject.
 */
#include "platform/services/analytics/json_line.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kb::analytics {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// A second Begin on the same thread drops the text of the first, so hand a line to the log before
// starting another.
JsonLine& ThreadLine() {
  thread_local JsonLine line;
  return line;
}

void JsonLine::Begin() {
  _text.clear();
  // EndObject leaves the flag set, so without this reset a reused line would start with a comma.
  _afterValue = false;
  BeginObject();
}

void JsonLine::Separate() {
  if (_afterValue) _text += ',';
  _afterValue = true;
}

JsonLine& JsonLine::Key(std::string_view key) {
  Separate();
  Quoted(key);
  _text += ':';
  _afterValue = false;
  return *this;
}

void JsonLine::Quoted(std::string_view text) {
  if (!IsAscii(text)) {
    // UTF-8 and its repair when broken: left to the library, so the text stays its own. Rare
    // in what the game reports, and the one case that allocates.
    _text += nlohmann::ordered_json(std::string(text))
                 .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return;
  }
  _text += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        _text += "\\\"";
        break;
      case '\\':
        _text += "\\\\";
        break;
      case '\b':
        _text += "\\b";
        break;
      case '\t':
        _text += "\\t";
        break;
      case '\n':
        _text += "\\n";
        break;
      case '\f':
        _text += "\\f";
        break;
      case '\r':
        _text += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          const char escaped[] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
          _text.append(escaped, sizeof escaped);
        } else {
          _text += c;
        }
    }
  }
  _text += '"';
}

void JsonLine::String(std::string_view value) {
  Separate();
  Quoted(value);
}

void JsonLine::Number(double value) {
  Separate();
  if (!std::isfinite(value)) {
    _text += "null";
    return;
  }
  // The library's own shortest form ("0.5", "2.0", "1e-05"), so the record reads as before.
  char text[64];
  char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
  _text.append(text, end);
}

void JsonLine::Integer(int64_t value) {
  Separate();
  // Room for the longest value, -9223372036854775808 with its 20 characters.
  char text[24];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  _text.append(text, end);
}

void JsonLine::Bool(bool value) {
  Separate();
  _text += value ? "true" : "false";
}

void JsonLine::Null() {
  Separate();
  _text += "null";
}

void JsonLine::BeginObject() {
  Separate();
  _text += '{';
  _afterValue = false;
}

void JsonLine::EndObject() {
  _text += '}';
  _afterValue = true;
}

}  // namespace kb::analytics
