#pragma once
// The HTTP client: a GET on the HTTP worker thread whose result is delivered on the main thread.
//
//   kb::HttpResponse r = co_await kb::Http::Get("https://example.org/", 10.0f);   // in a routine
//   kb::Http::Get(url, 10.0f).OnComplete([](const kb::HttpResponse& r) { ... });
//
// The result arrives through the main-thread queue, at a frame the engine sees, never inside the
// call. The time-out runs on the engine's real-time clock (headless: the fixed step), so a hung
// server fails the request after the same number of frames on every run; the transfer itself is
// then abandoned on the worker. Main thread only.
//
// Only some addresses are asked (see RefusedAddress); a redirect is followed by hand, and only
// to an address the same rule allows (plain http only within the origin it came from), at most
// five times. A redirect that is not followed is a failure with its 3xx status.
#include <functional>
#include <optional>
#include <string>

#include "platform/tasks.h"

namespace kb {

struct HttpResponse {
  bool success = false;  // a response with a 2xx status arrived
  int status = 0;        // the HTTP status, 0 when no response arrived
  std::string error;     // why it failed: "timed out", "HTTP 500", the transport's own text
  std::string body;
};

// A local answer in place of the network: what it answers and after how many real seconds.
struct HttpStandInAnswer {
  HttpResponse response;
  float latencySeconds = 0.0f;
};

class Http {
 public:
  // Why `url` may not be asked, or "" when it may: https:// to any host, plain http:// only to
  // this machine (127.0.0.1, localhost, [::1]); no user info, no port outside 1 to 65535, no
  // spaces. A request to a refused address fails at once with "refused address: <why>".
  static std::string RefusedAddress(const std::string& url);

  // A time-out of 0 or less waits as long as the transfer takes.
  static Task<HttpResponse> Get(const std::string& url, float timeoutSeconds);
  // The same request answered through `into`, which starts again (Task::Renew): a request
  // repeated all run long through one task allocates nothing for it once warm.
  static void Get(const std::string& url, float timeoutSeconds, Task<HttpResponse>& into);

  // While set, every URL the stand-in answers never reaches the network (headless runs answer
  // the connectivity page this way). Unset at the end of the engine's run.
  using StandIn = std::function<std::optional<HttpStandInAnswer>(const std::string& url)>;
  static void SetStandIn(StandIn standIn);
};

}  // namespace kb
