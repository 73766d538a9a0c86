#pragma once
// The thread that runs every HTTP transfer (libcurl's multi interface), so a slow or hung server
// never holds up the engine's task workers. Between http.cpp and curl_worker.cpp only.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/http/address_rule.h"

namespace kb::http {

struct Transfer {
  CheckedAddress address;  // allowed; taken by the worker when the transfer starts
  // Runs on the worker when the transfer ends (not when it was abandoned).
  std::function<void(HttpResponse)> finished;
  std::atomic<bool> abandoned{false};
};

// Starts the transfer on the worker thread (started on first use, joined at exit).
void Start(std::shared_ptr<Transfer> transfer);
// The worker drops the transfer soon after; `finished` is not called.
void Abandon(const std::shared_ptr<Transfer>& transfer);
// Every transfer under way is dropped (an engine going away).
void AbandonAll();

}  // namespace kb::http
