#include "platform/http.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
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

// A stand-in's answer waiting for its time. The timer (or main-thread job) that delivers it
// carries only its slot and the slot's generation, small enough for std::function to hold
// without the heap, and slots are reused: a repeated check allocates nothing once warm.
struct LateAnswer {
  std::optional<Task<HttpResponse>> task;  // empty while the slot is free
  HttpResponse response;
  uint64_t generation = 0;
};

std::deque<LateAnswer>& LateAnswers() {
  static std::deque<LateAnswer> answers;  // a deque: slots never move
  return answers;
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
    // Their timers went with the engine: the answers never arrive.
    for (LateAnswer& late : LateAnswers()) {
      late.task.reset();
      ++late.generation;
    }
  });
}

// Completes on the main thread, at the next drain of its queue or after `seconds` of the
// engine's real time; never inside the caller.
void CompleteLater(const Task<HttpResponse>& task, HttpResponse response, float seconds) {
  std::deque<LateAnswer>& answers = LateAnswers();
  auto free = std::find_if(answers.begin(), answers.end(), [](const LateAnswer& a) { return !a.task; });
  LateAnswer& slot = free != answers.end() ? *free : answers.emplace_back();
  slot.task = task;
  slot.response = std::move(response);
  const uint64_t generation = ++slot.generation;
  auto complete = [late = &slot, generation] {
    if (late->generation != generation || !late->task) return;
    const Task<HttpResponse> answered = std::move(*late->task);
    late->task.reset();  // free again before the answer runs: it may ask again
    answered.Complete(late->response);
  };
  if (seconds > 0.0f && detail::AddRealTimer(seconds, complete)) return;
  MainThread::Post(complete);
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
  auto transfer = std::make_shared<http::Transfer>();
  transfer->url = url;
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
