// The browser build has no threads (the page runs on any static host, without shared memory):
// background work runs on the main thread at the next drain of its queue, and its completion is
// posted from there as a worker's would be, so a task finishes a frame or two later than it was
// started, as it does on desktop.
#include <exception>
#include <string>

#include "platform/engine/log.h"
#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb::detail {

void RunOnWorker(std::function<void()> fn) {
  MainThread::Post([fn = std::move(fn)] {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("background task failed: ") + e.what());
    } catch (...) {
      Log::Error("background task failed");
    }
  });
}

void StopWorkers() {}

// Only reached for a delay asked for where no engine runs; the main thread must not block, so
// the wait ends at once.
bool SleepUnlessStopping(float) {
  return true;
}

}  // namespace kb::detail
