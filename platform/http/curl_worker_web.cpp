// HTTP through the browser's fetch. A page may only read answers its server allows, so the
// request is made with mode 'no-cors': the answer cannot be read, and a request that resolved at
// all counts as a success (the connectivity check asks no more). The time-out stays the engine's
// (http.cpp); a late answer to an abandoned transfer is dropped here.
#include <emscripten.h>

#include <unordered_map>

#include "platform/http/curl_worker.h"

namespace kb::http {
namespace {

std::unordered_map<int, std::shared_ptr<Transfer>>& Pending() {
  static std::unordered_map<int, std::shared_ptr<Transfer>> pending;
  return pending;
}

int NextId() {
  static int id = 0;
  return ++id;
}

}  // namespace

EM_JS(void, kb_fetch_start, (int id, const char* url), {
  fetch(UTF8ToString(url), {mode : 'no-cors', cache : 'no-store', credentials : 'omit'})
      .then(
          function() { _kb_fetch_done(id, 1); }, function() { _kb_fetch_done(id, 0); });
});

extern "C" EMSCRIPTEN_KEEPALIVE void kb_fetch_done(int id, int ok) {
  auto found = Pending().find(id);
  if (found == Pending().end()) return;
  std::shared_ptr<Transfer> transfer = std::move(found->second);
  Pending().erase(found);
  if (transfer->abandoned || !transfer->finished) return;
  HttpResponse response;
  response.success = ok != 0;
  // An opaque answer shows no status; a success is reported as the 200 it stands for.
  response.status = ok ? 200 : 0;
  // The browser tells a page no more than that the request failed (a network error, a refused
  // address, a blocked request).
  if (!ok) response.error = "the request failed";
  transfer->finished(std::move(response));
}

void Start(std::shared_ptr<Transfer> transfer) {
  const int id = NextId();
  const std::string url = *transfer->address.url;
  Pending().emplace(id, std::move(transfer));
  kb_fetch_start(id, url.c_str());
}

void Abandon(const std::shared_ptr<Transfer>& transfer) {
  transfer->abandoned = true;
}

void AbandonAll() {
  for (auto& [id, transfer] : Pending()) transfer->abandoned = true;
  Pending().clear();
}

}  // namespace kb::http
