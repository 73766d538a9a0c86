#pragma once
// Background work whose completion continues on the main thread.
//
//   auto t = kb::Tasks::Run([] { return LoadSomething(); });   // runs on a worker thread
//   t.OnComplete([](const Something& s) { ... });              // runs on the main thread
//   // or, inside a routine:  Something s = co_await t;
//
// Completions are posted to the main-thread queue, which the engine drains once per frame.
// A cancelled token drops the continuation; the work itself is not interrupted.
#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/engine/routine.h"

namespace kb {

class MainThread {
 public:
  // Thread-safe: queues fn for the next drain on the main thread.
  static void Post(std::function<void()> fn);
  // Runs everything queued so far (the engine calls this once per frame).
  static void Drain();
  static bool IsMainThread();
  static void MarkCurrentThreadAsMain();
};

class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancelled() const { return _flag && _flag->load(); }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<std::atomic<bool>> f) : _flag(std::move(f)) {}
  std::shared_ptr<std::atomic<bool>> _flag;
};

class CancellationSource {
 public:
  CancellationToken Token() const { return CancellationToken(_flag); }
  void Cancel() { _flag->store(true); }

 private:
  std::shared_ptr<std::atomic<bool>> _flag = std::make_shared<std::atomic<bool>>(false);
};

namespace detail {
// Starts fn on a worker thread (threads are joined when the engine shuts down).
void RunOnWorker(std::function<void()> fn);
// Marks a routine's external wait as done; the routine resumes in this frame's routine pass, or
// the next one. Nothing happens if the routine has gone. Main thread only.
void CompleteExternalWait(const std::weak_ptr<RoutineState>& waiter);
// Suspends the running routine on an external wait; returns the state to complete it through.
std::weak_ptr<RoutineState> SuspendOnExternal(std::coroutine_handle<Routine::promise_type> h);
}  // namespace detail

// Result of background work. Value T must be copyable; use Task<void> for none.
template <class T>
class Task {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
  struct State {
    std::optional<Stored> value;  // main thread only
    std::function<void(const Stored&)> continuation;
    CancellationToken token;
    std::weak_ptr<RoutineState> waiter;  // the routine awaiting this task, if any
  };

 public:
  Task() : _state(std::make_shared<State>()) {}

  bool IsCompleted() const { return _state->value.has_value(); }
  // Continuation on the main thread; runs at once if already complete.
  void OnComplete(std::function<void(const Stored&)> fn) {
    if (_state->value) {
      fn(*_state->value);
    } else {
      _state->continuation = std::move(fn);
    }
  }

  bool await_ready() const noexcept { return IsCompleted(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    _state->waiter = detail::SuspendOnExternal(h);
  }
  T await_resume() const {
    if constexpr (!std::is_void_v<T>) return *_state->value;
  }

  // Called on the main thread when the work is done.
  void Complete(Stored v) const {
    if (_state->token.IsCancelled() || _state->value) return;
    _state->value = std::move(v);
    if (_state->continuation) _state->continuation(*_state->value);
    detail::CompleteExternalWait(_state->waiter);
  }
  void SetToken(CancellationToken t) { _state->token = std::move(t); }
  // Starts the task again: not completed, with no continuation, token or waiter. The storage is
  // kept when no other copy holds it (a check repeated all run long then allocates nothing);
  // otherwise this copy takes fresh storage and the others keep the old task.
  void Renew() {
    if (_state.use_count() != 1) {
      _state = std::make_shared<State>();
      return;
    }
    _state->value.reset();
    _state->continuation = nullptr;
    _state->token = {};
    _state->waiter.reset();
  }

 private:
  std::shared_ptr<State> _state;
};

class Tasks {
 public:
  template <class F>
  static auto Run(F fn, CancellationToken token = {}) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    Task<R> task;
    task.SetToken(token);
    detail::RunOnWorker([fn = std::move(fn), task]() mutable {
      if constexpr (std::is_void_v<R>) {
        fn();
        MainThread::Post([task] { task.Complete(true); });
      } else {
        R r = fn();
        MainThread::Post([task, r = std::move(r)] { task.Complete(r); });
      }
    });
    return task;
  }
  // A timer wait in real seconds, completing on the main thread.
  static Task<void> Delay(float realSeconds, CancellationToken token = {});
};

}  // namespace kb
