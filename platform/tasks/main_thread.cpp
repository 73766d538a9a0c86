#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb {

namespace {

struct Queue {
  // Room for a few jobs in both lists from the start: the first frames of play that post any
  // take none from the heap.
  static constexpr size_t kRoom = 16;
  Queue() {
    items.reserve(kRoom);
    spare.reserve(kRoom);
  }
  std::mutex mutex;
  std::vector<std::function<void()>> items;
  // The list the last drain ran, emptied with its room kept: the next drain hands it to `items`,
  // so posting and draining every frame allocates nothing once both lists have grown.
  std::vector<std::function<void()>> spare;
  std::atomic<std::thread::id> mainThread{};
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(fn));
}

// What is posted while draining waits for the next drain, so a job that re-posts itself
// cannot hold up the frame.
void MainThread::Drain() {
  Queue& q = TheQueue();
  std::vector<std::function<void()>> items;
  {
    std::lock_guard lock(q.mutex);
    items.swap(q.spare);  // empty (a drain inside a job finds none and swaps in a fresh list)
    items.swap(q.items);
  }
  for (auto& fn : items) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("main-thread job failed: ") + e.what());
    } catch (...) {
      Log::Error("main-thread job failed");
    }
  }
  items.clear();
  std::lock_guard lock(q.mutex);
  if (items.capacity() > q.spare.capacity()) q.spare.swap(items);
}

bool MainThread::IsMainThread() {
  return TheQueue().mainThread.load() == std::this_thread::get_id();
}

void MainThread::MarkCurrentThreadAsMain() {
  TheQueue().mainThread.store(std::this_thread::get_id());
}

namespace {
std::vector<void (*)()>& HeldCallDrops() {
  static std::vector<void (*)()> drops;
  return drops;
}
}  // namespace

void detail::RegisterHeldCallDrop(void (*drop)()) {
  HeldCallDrops().push_back(drop);
}

void detail::DropHeldCalls() {
  for (void (*drop)() : HeldCallDrops()) drop();
}

void detail::DiscardMainThreadQueue() {
  std::vector<std::function<void()>> items;
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  items.swap(q.items);
}

}  // namespace kb
