#include "platform/http.h"

#include <memory>
#include <utility>

#include "platform/engine/engine_core.h"
#include "platform/http/curl_worker.h"
#include "platform/tasks/task_runtime.h"

namespace kb {

namespace {

Http::StandIn& TheStandIn() {
  static Http::StandIn standIn;
  return standIn;
}

// Once per engine: when it shuts down, transfers under way are dropped and the stand-in goes.
void WatchEngineEnd() {
  static Engine* watched = nullptr;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine || engine == watched) return;
  watched = engine;
  engine->OnShutdown([] {
    watched = nullptr;
    TheStandIn() = nullptr;
    http::AbandonAll();
  });
}

// Completes on the main thread, at the next drain of its queue or after `seconds` of the
// engine's real time; never inside the caller.
void CompleteLater(const Task<HttpResponse>& task, HttpResponse response, float seconds) {
  // Held: a check repeated all run long allocates nothing for its answer once warm.
  auto complete = HeldCall([task, response = std::move(response)] { task.Complete(response); });
  if (seconds > 0.0f && detail::AddRealTimer(seconds, complete)) return;
  MainThread::Post(std::move(complete));
}

}  // namespace

void Http::SetStandIn(StandIn standIn) {
  WatchEngineEnd();
  TheStandIn() = std::move(standIn);
}

Task<HttpResponse> Http::Get(const std::string& url, float timeoutSeconds) {
  Task<HttpResponse> task;
  Get(url, timeoutSeconds, task);
  return task;
}

void Http::Get(const std::string& url, float timeoutSeconds, Task<HttpResponse>& into) {
  WatchEngineEnd();
  into.Renew();
  const Task<HttpResponse>& task = into;
  if (const StandIn& standIn = TheStandIn()) {
    if (std::optional<HttpStandInAnswer> answer = standIn(url)) {
      CompleteLater(task, std::move(answer->response), answer->latencySeconds);
      return;
    }
  }
  http::CheckedAddress address = http::CheckAddress(url);
  if (!address.url) {
    HttpResponse refused;
    refused.error = "refused address: " + address.refusal;
    CompleteLater(task, std::move(refused), 0.0f);
    return;
  }
  auto transfer = std::make_shared<http::Transfer>();
  transfer->address = std::move(address);
  transfer->finished = [task](HttpResponse response) {
    MainThread::Post([task, response = std::move(response)] { task.Complete(response); });
  };
  if (timeoutSeconds > 0.0f) {
    // Whichever comes first wins: Complete ignores the later one.
    std::weak_ptr<http::Transfer> weak = transfer;
    HttpResponse timedOut;
    timedOut.error = "timed out";
    detail::AddRealTimer(timeoutSeconds, [task, weak, timedOut] {
      if (auto t = weak.lock()) http::Abandon(t);
      task.Complete(timedOut);
    });
  }
  http::Start(std::move(transfer));
}

}  // namespace kb
