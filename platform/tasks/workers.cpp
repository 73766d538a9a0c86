// The worker threads behind Tasks::Run.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb::detail {

namespace {

constexpr int kWorkers = 2;

struct Pool {
  std::mutex mutex;
  std::condition_variable work;   // a job arrived, or stop
  std::condition_variable sleep;  // stop, for workers waiting out a delay
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;

  Pool() {
    // The main-thread queue must outlive the pool: a last job may still post to it at exit.
    MainThread::IsMainThread();
  }
  ~Pool() { Stop(); }

  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        work.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      try {
        job();
      } catch (const std::exception& e) {
        Log::Error(std::string("background task failed: ") + e.what());
      } catch (...) {
        Log::Error("background task failed");
      }
    }
  }

  void Stop() {
    std::vector<std::thread> joining;
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex);
      stopping = true;
      joining.swap(threads);
    }
    work.notify_all();
    sleep.notify_all();
    for (auto& t : joining) t.join();
    std::lock_guard lock(mutex);
    dropped.swap(jobs);
    stopping = false;
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

void RunOnWorker(std::function<void()> fn) {
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mutex);
    pool.jobs.push_back(std::move(fn));
    // A job starting more work while the pool stops: the work is dropped with the queue. A thread
    // started now would leave at once yet stay listed, and the pool would never start workers again.
    if (!pool.stopping)
      while (pool.threads.size() < kWorkers) pool.threads.emplace_back([&pool] { pool.Loop(); });
  }
  pool.work.notify_one();
}

void StopWorkers() {
  ThePool().Stop();
}

bool SleepUnlessStopping(float seconds) {
  Pool& pool = ThePool();
  std::unique_lock lock(pool.mutex);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
  return !pool.sleep.wait_until(lock, until, [&] { return pool.stopping; });
}

}  // namespace kb::detail
