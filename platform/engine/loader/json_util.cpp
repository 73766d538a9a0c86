// Messages and JSON pointers of the loader.
#include <cstdio>

#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

void Raise(const std::string& file, const std::string& pointer, const std::string& what) {
  std::string message = file + ": ";
  if (!pointer.empty()) message += pointer + ": ";
  message += what;
  throw LoadFailure{std::move(message)};
}

Json ParseJson(const std::string& text, const std::string& file) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 7: <what>".
    const std::string full = e.what();
    int line = 0, column = 0;
    const size_t at = full.find("at line ");
    const size_t colon = full.find(": ", at == std::string::npos ? 0 : at);
    if (at != std::string::npos && colon != std::string::npos &&
        std::sscanf(full.c_str() + at, "at line %d, column %d", &line, &column) == 2) {
      Raise(file, "",
            "line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": invalid JSON: " + full.substr(colon + 2));
    }
    Raise(file, "", "byte " + std::to_string(e.byte) + ": invalid JSON: " + full);
  }
}

std::string Member(const std::string& pointer, const std::string& key) {
  std::string out = pointer + "/";
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string Element(const std::string& pointer, size_t index) {
  return pointer + "/" + std::to_string(index);
}

}  // namespace kb::loader
