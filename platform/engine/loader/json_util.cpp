// Messages and JSON pointers of the loader.
#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

void Raise(const std::string& file, const std::string& pointer, const std::string& what) {
  std::string message = file + ": ";
  if (!pointer.empty()) message += pointer + ": ";
  message += what;
  throw LoadFailure{std::move(message)};
}

Json ParseJson(const std::string& text, const std::string& file) {
  Json doc;
  if (std::optional<std::string> error = ParseDocument(text, doc)) Raise(file, "", *error);
  return doc;
}

std::string Member(const std::string& pointer, const std::string& key) {
  std::string out = pointer + "/";
  for (char c : Clip(key)) {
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
