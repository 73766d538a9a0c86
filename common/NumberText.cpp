#include "common/NumberText.h"

#include <charconv>
#include <locale>
#include <system_error>

namespace AddOns {

std::string ToText(int value) {
  return std::to_string(value);
}

std::string ToText(float value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "NaN";  // cannot happen with this buffer size
  std::string text(buffer, end);
  const char mark = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
  if (mark != '.')
    for (char& c : text)
      if (c == '.') c = mark;
  return text;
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
