/*
 * Finds a filter text inside another text, ignoring ASCII letter case.
 */
#include "devtools/recent_ring.h"

#include <algorithm>

namespace kb::devtools {

namespace {

// Bytes outside A to Z pass unchanged, so accented letters must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool MatchesFilter(std::string_view text, std::string_view filter) {
  if (filter.empty()) return true;
  return std::search(text.begin(), text.end(), filter.begin(), filter.end(),
                     [](char a, char b) { return Lower(a) == Lower(b); }) != text.end();
}

}  // namespace kb::devtools
