// The address rule of address_rule.cpp with the browser's URL parser in place of libcurl's: what
// is checked is what fetch will ask.
#include <emscripten.h>

#include <cstdlib>

#include "platform/http.h"
#include "platform/http/address_rule.h"

namespace kb::http {
namespace {

constexpr const char* kExpected =
    "expected an https:// address, or http:// to this machine (127.0.0.1, localhost, [::1])";

}  // namespace
}  // namespace kb::http

// web/library.js: "" when the text is no address; else "scheme\nhost\nport\nuser\nhref", with
// the scheme's own port when none is written. The caller frees the text.
extern "C" char* kb_parse_url(const char* text);

namespace kb::http {
namespace {

CheckedAddress Refused(std::string why) {
  CheckedAddress out;
  out.refusal = std::move(why);
  return out;
}

}  // namespace

CheckedAddress CheckAddress(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return Refused("contains spaces or control characters");
  char* parsed = kb_parse_url(url.c_str());
  std::string text(parsed);
  std::free(parsed);
  if (text.empty()) return Refused("is not an address; " + std::string(kExpected));
  std::string parts[5];
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    const size_t end = i < 4 ? text.find('\n', at) : text.size();
    if (end == std::string::npos) return Refused("is not an address; " + std::string(kExpected));
    parts[i] = text.substr(at, end - at);
    at = end + 1;
  }
  const std::string& scheme = parts[0];
  const std::string& host = parts[1];
  if (scheme != "http" && scheme != "https") return Refused(kExpected);
  if (!parts[3].empty()) return Refused("carries user info (the part before '@'), which is not allowed");
  if (host.empty()) return Refused("names no host; " + std::string(kExpected));
  const bool plain = scheme == "http";
  if (plain && host != "127.0.0.1" && host != "localhost" && host != "[::1]") return Refused(kExpected);
  CheckedAddress out;
  out.plainHttp = plain;
  out.origin = scheme + "://" + host + ":" + parts[2];
  out.url = std::make_unique<std::string>(parts[4]);
  return out;
}

bool MayFollow(const CheckedAddress& from, const CheckedAddress& to) {
  if (!to.url) return false;
  return !to.plainHttp || to.origin == from.origin;
}

}  // namespace kb::http

namespace kb {

std::string Http::RefusedAddress(const std::string& url) {
  return http::CheckAddress(url).refusal;
}

}  // namespace kb
