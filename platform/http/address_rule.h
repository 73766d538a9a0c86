#pragma once
// Which addresses the client may ask: https:// to any host, plain http:// only to this machine
// (127.0.0.1, localhost, [::1]), never with user info, always with a port from 1 to 65535. The
// address is judged as the client's own URL parser reads it (libcurl's on the desktop, the
// browser's, the one fetch uses, in the page), so what is checked is exactly where the request
// goes. Between http.cpp and the workers only.
#include <memory>
#include <string>

#ifdef __EMSCRIPTEN__
namespace kb::http {
// In the browser the address is read by the browser's own URL parser, the one fetch uses, and
// kept as the text it wrote back.
using UrlHandle = std::unique_ptr<std::string>;
}  // namespace kb::http
#else
#include <curl/curl.h>

namespace kb::http {
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
}  // namespace kb::http
#endif

namespace kb::http {

struct CheckedAddress {
  UrlHandle url;        // null when refused
  std::string refusal;  // why it was refused; empty when allowed
  // scheme://host:port, with the scheme's port when none is written: a redirect may only stay
  // within it when it is plain http.
  std::string origin;
  bool plainHttp = false;
};

CheckedAddress CheckAddress(const std::string& url);

// Where a redirect from `from` to `to` (already checked) may be followed: an https target passes
// the rule on its own; a plain http one must stay on the same origin.
bool MayFollow(const CheckedAddress& from, const CheckedAddress& to);

// An address as the parser took it apart: what the rule judges. address_parse.cpp reads it with
// libcurl, address_parse_web.cpp with the browser.
struct ParsedAddress {
  UrlHandle url;         // null when the text is no address
  std::string problem;   // the parser's own words for why not, when it has any
  bool badPort = false;  // the parser refused the port itself
  std::string scheme, host;
  bool portWritten = false;
  std::string writtenPort;  // as written, when written
  std::string port;         // where the request goes: as written, or the scheme's own
  bool userInfo = false;    // a user, password or login options before '@'
  bool zone = false;        // an IPv6 address naming a network interface
};

ParsedAddress ParseAddress(const std::string& url);

}  // namespace kb::http
