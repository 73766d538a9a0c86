#pragma once
// Background work whose completion continues on the main thread.
//
//   auto t = kb::Tasks::Run([] { return LoadSomething(); });   // runs on a worker thread
//   t.OnComplete([](const Something& s) { ... });              // runs on the main thread
//   // or, inside a routine:  Something s = co_await t;
//
// Completions are posted to the main-thread queue, which the engine drains once per frame.
// A cancelled token drops the continuation; the work itself is not interrupted.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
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
  // Not cancelled again, for new work: its storage is kept when no token of it is held, otherwise
  // it takes fresh storage and the tokens handed out before stay as they were.
  void Renew() {
    if (_flag.use_count() == 1)
      _flag->store(false);
    else
      _flag = std::make_shared<std::atomic<bool>>(false);
  }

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
std::weak_ptr<RoutineState> SuspendOnExternal(coroutine_handle<Routine::promise_type> h);
}  // namespace detail

namespace detail {
// Called when an engine shuts down: every held call not yet run is dropped (its queue or timer
// went with the engine).
void RegisterHeldCallDrop(void (*drop)());
void DropHeldCalls();

template <class F>
struct HeldSlots {
  struct Slot {
    std::optional<F> fn;  // empty while the slot is free
    uint64_t generation = 0;
  };
  static std::deque<Slot>& All() {
    // Never freed: a deque so slots never move, alive until the very end of the program.
    static std::deque<Slot>* slots = [] {
      RegisterHeldCallDrop(&Drop);
      return new std::deque<Slot>;
    }();
    return *slots;
  }
  static void Drop() {
    for (Slot& slot : All()) {
      slot.fn.reset();
      ++slot.generation;
    }
  }
};
}  // namespace detail

// A call for a queue or timer that would otherwise put a large callable on the heap: `fn` waits
// in a kept slot, and the returned call carries only the slot and its generation, small enough
// for std::function to hold in place. Slots are reused, so a call made again and again allocates
// nothing once warm. `fn` runs at most once; a call still held when the engine shuts down is
// dropped. Main thread only.
template <class F>
std::function<void()> HeldCall(F fn) {
  using Slots = detail::HeldSlots<F>;
  std::deque<typename Slots::Slot>& slots = Slots::All();
  auto free = std::find_if(slots.begin(), slots.end(), [](const auto& slot) { return !slot.fn; });
  typename Slots::Slot& slot = free != slots.end() ? *free : slots.emplace_back();
  slot.fn.emplace(std::move(fn));
  const uint64_t generation = ++slot.generation;
  return [held = &slot, generation] {
    if (held->generation != generation || !held->fn) return;
    F run = std::move(*held->fn);
    held->fn.reset();  // free again before it runs: it may hold another call
    run();
  };
}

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
  void await_suspend(coroutine_handle<Routine::promise_type> h) {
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
