/*
 * Turns ints, floats and event values into text for logs and display. Event values go through a
 * visitor that picks one of the other two overloads, so a float inside one gets the user's decimal
 * mark too.
 */
#include "common/NumberText.h"

#include <charconv>
#include <system_error>

#include "common/NumberLocale.h"
#include "platform/compat.h"

namespace AddOns {

std::string ToText(int value) {
  return std::to_string(value);
}

std::string ToText(float value) {
  char buffer[64];
  auto [end, error] = kb::FloatToChars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "NaN";  // cannot happen with this buffer size
  std::string text(buffer, end);
  const std::string& mark = NumberLocale::User().decimalSeparator;
  if (mark == ".") return text;
  // The mark is a string of any length, so the text is rebuilt rather than patched in place: with
  // a mark of "," 0.5 becomes "0,5".
  std::string marked;
  for (char c : text) c == '.' ? marked += mark : marked += c;
  return marked;
}

std::string ToText(const kb::EventValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int v) const { return ToText(v); }
    std::string operator()(float v) const { return ToText(v); }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace AddOns
