#pragma once
// Reading authored JSON text with the limits every authored file gets: nesting at most
// kMaxJsonDepth deep, no key twice in one object, every number within range. Errors name the
// line and column (1-based, in bytes) of the offending place.
//
// Shared by the loader and the services that read their own settings files; only .cpp files
// that already use nlohmann::json include it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kb::loader {

// Key order as written, so errors and copies follow the file.
using Json = nlohmann::ordered_json;

// Far deeper than anything authored, far shallower than what overflows a stack.
inline constexpr int kMaxJsonDepth = 128;
// Authored text echoed in a message is cut to about this many bytes.
inline constexpr size_t kMaxEchoed = 80;

// Parses a whole document into `out`; on failure returns "line L, column C: <what>" and leaves
// `out` null.
std::optional<std::string> ParseDocument(std::string_view text, Json& out);

// Authored text as a message may repeat it: at most kMaxEchoed bytes (cut at a character
// boundary, "..." appended), control characters shown as '?', so one message stays one line.
std::string Clip(std::string_view text);

// The quick read of a plain document (json_plain.cpp): true with `out` set as ParseDocument
// would set it, or false, `out` untouched, when the text needs ParseDocument's full reading.
bool ParsePlainDocument(std::string_view text, Json& out);

// "line L, column C" of a byte offset into `text`.
std::string LineAndColumn(std::string_view text, size_t offset);

}  // namespace kb::loader
