#pragma once
// Which addresses the client may ask: https:// to any host, plain http:// only to this machine
// (127.0.0.1, localhost, [::1]), never with user info, always with a port from 1 to 65535. The
// address is read by libcurl's own URL parser, so what is checked is exactly where libcurl
// connects. Between http.cpp and curl_worker.cpp only.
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

}  // namespace kb::http
