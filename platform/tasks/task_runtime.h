#pragma once
// Between the task facility and the engine that drives it. Not for game code.
#include <functional>

namespace kb::detail {

// Joins the worker threads; work queued but not started is dropped. Later work starts them again.
void StopWorkers();
// Drops everything posted to the main thread and not yet run (an engine going away).
void DiscardMainThreadQueue();
// On a worker: waits, returning false early if the workers are being stopped.
bool SleepUnlessStopping(float seconds);
// Runs fn on the main thread once the current engine's real time has advanced by `seconds`;
// false when no engine runs on this thread.
bool AddRealTimer(float seconds, std::function<void()> fn);

}  // namespace kb::detail
