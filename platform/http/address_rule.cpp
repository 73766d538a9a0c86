#include "platform/http/address_rule.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/http.h"

namespace kb::http {

namespace {

constexpr const char* kExpected =
    "expected an https:// address, or http:// to this machine (127.0.0.1, localhost, [::1])";

// One part of the parsed address; empty when the address has none.
std::string Part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

bool HasPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  const bool has = curl_url_get(url, part, &text, 0) == CURLUE_OK && text;
  curl_free(text);
  return has;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsThisMachine(const std::string& host) {
  const std::string h = Lower(host);
  return h == "127.0.0.1" || h == "localhost" || h == "[::1]";
}

// A written port: digits only, 1 to 65535 (libcurl itself lets 0 through).
bool PortInRange(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

CheckedAddress Refused(std::string why) {
  CheckedAddress out;
  out.refusal = std::move(why);
  return out;
}

}  // namespace

CheckedAddress CheckAddress(const std::string& url) {
  // libcurl would take some of these as part of the address and quietly encode others.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return Refused("contains spaces or control characters");
  UrlHandle parsed(curl_url());
  if (!parsed) return Refused("cannot be parsed (out of memory)");
  const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (rc == CURLUE_BAD_PORT_NUMBER) return Refused("its port is not a number from 1 to 65535");
  if (rc != CURLUE_OK)
    return Refused(std::string("is not an address (") + curl_url_strerror(rc) + "); " + kExpected);
  CURLU* u = parsed.get();
  const std::string scheme = Lower(Part(u, CURLUPART_SCHEME));
  if (scheme != "http" && scheme != "https") return Refused(kExpected);
  // "http://127.0.0.1:80@elsewhere/" is user info in front of another host.
  if (HasPart(u, CURLUPART_USER) || HasPart(u, CURLUPART_PASSWORD) || HasPart(u, CURLUPART_OPTIONS))
    return Refused("carries user info (the part before '@'), which is not allowed");
  if (HasPart(u, CURLUPART_ZONEID)) return Refused("names a network interface, which is not allowed");
  if (HasPart(u, CURLUPART_PORT) && !PortInRange(Part(u, CURLUPART_PORT)))
    return Refused("its port is not a number from 1 to 65535");
  const std::string host = Part(u, CURLUPART_HOST);
  if (host.empty()) return Refused("names no host; " + std::string(kExpected));
  const bool plain = scheme == "http";
  if (plain && !IsThisMachine(host)) return Refused(kExpected);
  CheckedAddress out;
  out.plainHttp = plain;
  out.origin = scheme + "://" + Lower(host) + ":" + Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  out.url = std::move(parsed);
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
