// Addresses taken apart by libcurl's own URL parser, whose handle the client then connects
// through (the browser build reads them with the browser's parser instead).
#include "platform/http/address_rule.h"

namespace kb::http {
namespace {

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

}  // namespace

ParsedAddress ParseAddress(const std::string& url) {
  ParsedAddress out;
  UrlHandle parsed(curl_url());
  if (!parsed) {
    out.problem = "out of memory";
    return out;
  }
  const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (rc == CURLUE_BAD_PORT_NUMBER) {
    out.badPort = true;
    return out;
  }
  if (rc != CURLUE_OK) {
    out.problem = curl_url_strerror(rc);
    return out;
  }
  CURLU* u = parsed.get();
  out.scheme = Part(u, CURLUPART_SCHEME);
  out.host = Part(u, CURLUPART_HOST);
  out.portWritten = HasPart(u, CURLUPART_PORT);
  if (out.portWritten) out.writtenPort = Part(u, CURLUPART_PORT);
  out.port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  // "http://127.0.0.1:80@elsewhere/" is user info in front of another host.
  out.userInfo =
      HasPart(u, CURLUPART_USER) || HasPart(u, CURLUPART_PASSWORD) || HasPart(u, CURLUPART_OPTIONS);
  out.zone = HasPart(u, CURLUPART_ZONEID);
  out.url = std::move(parsed);
  return out;
}

}  // namespace kb::http
