// Addresses taken apart by the browser's own URL parser, the one fetch uses (the desktop build
// reads them with libcurl's).
#include <emscripten.h>

#include <cstdlib>

#include "platform/http/address_rule.h"

// web/library.js: "" when the text is no address; else "scheme\nhost\nport\nwritten port\n
// user\nhref", with the scheme's own port as the port when none is written. The caller frees the
// text.
extern "C" char* kb_parse_url(const char* text);

namespace kb::http {

ParsedAddress ParseAddress(const std::string& url) {
  ParsedAddress out;
  char* answer = kb_parse_url(url.c_str());
  const std::string text(answer);
  std::free(answer);
  constexpr int kParts = 6;
  std::string parts[kParts];
  size_t at = 0;
  for (int i = 0; i < kParts; ++i) {
    const size_t end = i < kParts - 1 ? text.find('\n', at) : text.size();
    if (text.empty() || end == std::string::npos) return out;  // no address
    parts[i] = text.substr(at, end - at);
    at = end + 1;
  }
  out.scheme = parts[0];
  out.host = parts[1];
  out.port = parts[2];
  out.writtenPort = parts[3];
  out.portWritten = !out.writtenPort.empty();
  out.userInfo = !parts[4].empty();
  out.url = std::make_unique<std::string>(parts[5]);
  return out;
}

}  // namespace kb::http
