// Messages and JSON pointers of the loader.
#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

void Raise(const std::string& file, const std::string& pointer, const std::string& what) {
  std::string message = file + ": ";
  if (!pointer.empty()) message += pointer + ": ";
  message += what;
  throw LoadFailure{std::move(message)};
}

void Raise(const std::string& file, const Place& place, const std::string& what) {
  Raise(file, place.str(), what);
}

namespace {

// Spells out in `path` the pointer of `target` below `at`; false when it is not there.
bool PathTo(const Json& at, const Json* target, std::string& path) {
  if (&at == target) return true;
  const std::string here = path;
  if (at.is_object()) {
    for (const auto& [key, value] : at.items()) {
      path = Member(here, key);
      if (PathTo(value, target, path)) return true;
    }
  } else if (at.is_array()) {
    for (size_t i = 0; i < at.size(); ++i) {
      path = Element(here, i);
      if (PathTo(at[i], target, path)) return true;
    }
  }
  path = here;
  return false;
}

}  // namespace

std::string Place::str() const {
  if (_document) {
    std::string path;
    PathTo(*_document, _value, path);
    return path;
  }
  if (!_parent) return _spelled ? *_spelled : std::string();
  return _isIndex ? Element(_parent->str(), _index) : Member(_parent->str(), _key);
}

Json ParseJson(const std::string& text, const std::string& file) {
  Json doc;
  if (std::optional<std::string> error = ParseDocument(text, doc)) Raise(file, "", *error);
  return doc;
}

std::string Member(const std::string& pointer, std::string_view key) {
  // Every field read spells its pointer: a key short enough to stay whole is escaped in one
  // pass, without a clipped copy first.
  const std::string clipped = key.size() > kMaxEchoed ? Clip(key) : std::string();
  const std::string_view text = key.size() > kMaxEchoed ? std::string_view(clipped) : key;
  std::string out;
  out.reserve(pointer.size() + 1 + text.size() + 2);
  out += pointer;
  out += '/';
  for (char c : text) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      out += '?';  // as Clip shows it
    else
      out += c;
  }
  return out;
}

std::string Element(const std::string& pointer, size_t index) {
  return pointer + "/" + std::to_string(index);
}

}  // namespace kb::loader
