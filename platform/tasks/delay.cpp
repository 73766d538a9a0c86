#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb {

// On the main thread of a running engine the wait follows the engine's real clock, so a
// headless run at a fixed delta sees it end after the same number of frames every time.
Task<void> Tasks::Delay(float realSeconds, CancellationToken token) {
  Task<void> task;
  task.SetToken(token);
  if (MainThread::IsMainThread() && detail::AddRealTimer(realSeconds, [task] { task.Complete(true); }))
    return task;
  detail::RunOnWorker([task, realSeconds] {
    if (detail::SleepUnlessStopping(realSeconds)) MainThread::Post([task] { task.Complete(true); });
  });
  return task;
}

}  // namespace kb
