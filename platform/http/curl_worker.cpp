#include "platform/http/curl_worker.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/engine_core.h"
#include "platform/tasks.h"

namespace kb::http {

namespace {

// A connectivity page needs no more; anything beyond is counted but not kept.
constexpr size_t kMaxBodyBytes = 1 << 20;
constexpr int kPollMilliseconds = 1000;
constexpr int kMaxRedirects = 5;

struct Running {
  std::shared_ptr<Transfer> transfer;
  CheckedAddress address;  // of this hop
  int redirects = 0;       // followed before this hop
  CURL* easy = nullptr;
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* running = static_cast<Running*>(user);
  const size_t bytes = size * count;
  if (running->body.size() < kMaxBodyBytes)
    running->body.append(data, std::min(bytes, kMaxBodyBytes - running->body.size()));
  // Reports the full count even when the tail was dropped, as curl fails a transfer whose callback
  // takes less. With 1,048,000 bytes held, a chunk of 1,000 adds 576 and still returns 1,000.
  return bytes;
}

HttpResponse ResponseOf(Running& r, CURLcode code) {
  HttpResponse response;
  long status = 0;
  curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  // A 404 is a completed transfer for curl, so it reaches the status check and becomes "HTTP 404",
  // with its body kept. Curl's detailed text is preferred to the general one when it wrote any.
  if (code != CURLE_OK) {
    response.error = r.errorText[0] ? r.errorText : curl_easy_strerror(code);
  } else if (status < 200 || status > 299) {
    response.error = "HTTP " + std::to_string(status);
  } else {
    response.success = true;
  }
  response.body = std::move(r.body);
  return response;
}

bool IsRedirect(long status) {
  return status >= 300 && status <= 399;
}

// The next hop of a redirect when it may be followed; else null with the reason in `why`.
CheckedAddress NextHop(const Running& r, std::string& why) {
  char* location = nullptr;
  curl_easy_getinfo(r.easy, CURLINFO_REDIRECT_URL, &location);
  if (!location) {
    why = "it names no address";
    return {};
  }
  CheckedAddress next = CheckAddress(location);
  if (!next.url) {
    why = "its address is refused: " + next.refusal;
  } else if (!MayFollow(r.address, next)) {
    why = "plain http may not leave " + r.address.origin;
  } else if (r.redirects >= kMaxRedirects) {
    why = "more than " + std::to_string(kMaxRedirects) + " redirects";
  } else {
    return next;
  }
  return {};
}

class Worker {
 public:
  Worker() {
    // The main-thread queue must outlive this worker: a last transfer may still post to it.
    MainThread::IsMainThread();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    // Started last, since Loop uses _multi at once.
    _thread = std::thread([this] { Loop(); });
  }
  ~Worker() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    curl_multi_wakeup(_multi);
    // The loop ends its remaining transfers before it returns, so the multi handle has no easy
    // handles left when it is cleaned up.
    _thread.join();
    curl_multi_cleanup(_multi);
    curl_global_cleanup();
  }

  void Add(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(_mutex);
      _incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(_multi);
  }
  void Wake() { curl_multi_wakeup(_multi); }
  void AbandonAll() {
    {
      std::lock_guard lock(_mutex);
      // Only what was asked for before this call: a request queued right after it (the next
      // run's first) must not be dropped with the old ones.
      for (auto& t : _incoming) t->abandoned = true;
      _abandonAll = true;
    }
    curl_multi_wakeup(_multi);
  }

 private:
  void Loop() {
    std::vector<std::unique_ptr<Running>> running;
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> incoming;
      bool abandonAll = false;
      {
        std::lock_guard lock(_mutex);
        if (_stopping) break;
        incoming.swap(_incoming);
        abandonAll = std::exchange(_abandonAll, false);
      }
      if (abandonAll)
        for (auto& r : running) r->transfer->abandoned = true;
      for (auto& t : incoming) {
        if (t->abandoned) continue;
        CheckedAddress address = std::move(t->address);
        running.push_back(Begin(std::move(t), std::move(address), 0));
      }
      std::erase_if(running, [this](const std::unique_ptr<Running>& r) {
        if (!r->transfer->abandoned) return false;
        End(*r);
        return true;
      });
      int stillRunning = 0;
      curl_multi_perform(_multi, &stillRunning);
      Collect(running);
      curl_multi_poll(_multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    for (auto& r : running) End(*r);
  }

  std::unique_ptr<Running> Begin(std::shared_ptr<Transfer> t, CheckedAddress address, int redirects) {
    auto r = std::make_unique<Running>();
    r->transfer = std::move(t);
    r->address = std::move(address);
    r->redirects = redirects;
    r->easy = curl_easy_init();
    // The parsed address itself, so libcurl connects to exactly the host that was checked.
    curl_easy_setopt(r->easy, CURLOPT_CURLU, r->address.url.get());
    curl_easy_setopt(r->easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(r->easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are followed by hand (Collect), each hop checked as the first was.
    curl_easy_setopt(r->easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(r->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Plain http stays on this machine: no proxy from the environment carries it elsewhere.
    if (r->address.plainHttp) curl_easy_setopt(r->easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(r->easy, CURLOPT_ERRORBUFFER, r->errorText);
    curl_easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(r->easy, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(r->easy, CURLOPT_PRIVATE, r.get());
    curl_multi_add_handle(_multi, r->easy);
    return r;
  }

  void End(Running& r) {
    curl_multi_remove_handle(_multi, r.easy);
    curl_easy_cleanup(r.easy);
    r.easy = nullptr;
  }

  void Collect(std::vector<std::unique_ptr<Running>>& running) {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Running* r = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
      const CURLcode code = msg->data.result;
      long status = 0;
      curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
      std::unique_ptr<Running> next;
      HttpResponse response;
      if (code == CURLE_OK && IsRedirect(status)) {
        std::string why;
        if (CheckedAddress hop = NextHop(*r, why); hop.url)
          next = Begin(r->transfer, std::move(hop), r->redirects + 1);
        else
          response = NotFollowed(status, why);
      } else {
        response = ResponseOf(*r, code);
      }
      if (!next && !r->transfer->abandoned && r->transfer->finished)
        r->transfer->finished(std::move(response));
      End(*r);
      std::erase_if(running, [r](const std::unique_ptr<Running>& x) { return x.get() == r; });
      if (next) running.push_back(std::move(next));
    }
  }

  // A redirect that is not followed is no answer from the page: the check counts as offline.
  static HttpResponse NotFollowed(long status, const std::string& why) {
    HttpResponse response;
    response.status = static_cast<int>(status);
    response.error = "HTTP " + std::to_string(status) + ", redirect not followed: " + why;
    return response;
  }

  std::mutex _mutex;
  std::vector<std::shared_ptr<Transfer>> _incoming;
  bool _stopping = false;
  bool _abandonAll = false;
  CURLM* _multi = nullptr;
  std::thread _thread;
};

// Made by the first request: a run that never goes on the network starts no thread and does not
// set up the TLS library (several megabytes and milliseconds) only to abandon nothing.
std::atomic<Worker*> madeWorker{nullptr};

Worker& TheWorker() {
  static Worker worker;
  madeWorker.store(&worker);
  return worker;
}

}  // namespace

void Start(std::shared_ptr<Transfer> transfer) {
  TheWorker().Add(std::move(transfer));
}

void Abandon(const std::shared_ptr<Transfer>& transfer) {
  // Set before the wakeup, so the pass it causes finds the flag.
  transfer->abandoned = true;
  TheWorker().Wake();
}

void AbandonAll() {
  if (Worker* worker = madeWorker.load()) worker->AbandonAll();
}

}  // namespace kb::http
