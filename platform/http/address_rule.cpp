/*
 * Decides whether an address may be requested and gives back either the parsed handle to request
 * or the reason for refusing it. CheckAddress scans the raw text, lets ParseAddress split it, then
 * tests the pieces in turn, and the first rule broken supplies the reason. MayFollow compares two
 * such results when a redirect is met.
 */
#include "platform/http/address_rule.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/http.h"

namespace kb::http {

namespace {

constexpr const char* kExpected =
    "expected an https:// address, or http:// to this machine (127.0.0.1, localhost, [::1])";

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsThisMachine(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// A written port: digits only, 1 to 65535 (libcurl itself lets 0 through).
bool PortInRange(const std::string& port) {
  // At most five characters keeps the value at 99999 or below, so it cannot overflow. Leading
  // zeros count: "000080" is refused.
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
  // A parser would take some of these as part of the address and quietly encode others.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return Refused("contains spaces or control characters");
  ParsedAddress parsed = ParseAddress(url);
  // Asked before the missing handle, so that a bad port gets its own reason and not the general
  // one.
  if (parsed.badPort) return Refused("its port is not a number from 1 to 65535");
  if (!parsed.url) {
    if (parsed.problem.empty()) return Refused("is not an address; " + std::string(kExpected));
    return Refused("is not an address (" + parsed.problem + "); " + kExpected);
  }
  const std::string scheme = Lower(parsed.scheme);
  if (scheme != "http" && scheme != "https") return Refused(kExpected);
  if (parsed.userInfo) return Refused("carries user info (the part before '@'), which is not allowed");
  if (parsed.zone) return Refused("names a network interface, which is not allowed");
  if (parsed.portWritten && !PortInRange(parsed.writtenPort))
    return Refused("its port is not a number from 1 to 65535");
  const std::string host = Lower(parsed.host);
  if (host.empty()) return Refused("names no host; " + std::string(kExpected));
  const bool plain = scheme == "http";
  if (plain && !IsThisMachine(host)) return Refused(kExpected);
  CheckedAddress out;
  out.plainHttp = plain;
  out.origin = scheme + "://" + host + ":" + parsed.port;
  out.url = std::move(parsed.url);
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
