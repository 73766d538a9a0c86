/*
 * Turns a browser key name into a game code: letters and digits by their distance from the first
 * code of their range, F keys by their number, the other names by a table search. Names must match
 * exactly, and an unmatched one gives KeyCode::None.
 */
#include <array>
#include <utility>

#include "render/key_codes.h"

namespace kb::render {

KeyCode ToKeyCode(std::string_view key) {
  // A letter, whichever case the shift key gave it, or a digit: one character.
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    if (c == ' ') return KeyCode::Space;
    return KeyCode::None;
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    // A character that is no digit makes n negative and a later digit keeps it so: "Fx5" goes -1,
    // -5 and fails the range test, while "F12" goes 1, 12 and gives F1 + 11.
    for (const char c : key.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -1;
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (n - 1));
    return KeyCode::None;
  }
  static constexpr std::array<std::pair<std::string_view, KeyCode>, 8> kNamed{{
      {"Escape", KeyCode::Escape},
      {"Enter", KeyCode::Return},
      {"Backspace", KeyCode::Backspace},
      {"Tab", KeyCode::Tab},
      {"ArrowLeft", KeyCode::LeftArrow},
      {"ArrowRight", KeyCode::RightArrow},
      {"ArrowUp", KeyCode::UpArrow},
      {"ArrowDown", KeyCode::DownArrow},
  }};
  for (const auto& [name, code] : kNamed)
    if (name == key) return code;
  return KeyCode::None;
}

}  // namespace kb::render
