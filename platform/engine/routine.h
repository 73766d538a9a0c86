#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   kb::Routine FadeOut() {
//     co_await kb::NextFrame{};
//     co_await kb::Seconds{0.5f};       // game time: stops while the time scale is 0
//     co_await kb::RealSeconds{1.5f};   // real time
//     int n = co_await kb::Tasks::Run([] { return 42; });  // background work
//   }
//   StartCoroutine(FadeOut());
//
// The engine resumes routines in step 5 of the frame, on the main thread. A routine stops
// (its frame is destroyed, locals included) when its owner is destroyed or deactivated, or when
// stopped by id. A routine may co_await another Routine, which then runs to completion first.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "platform/compat.h"

namespace kb {

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameSeconds, RealSeconds, External, Nested };
  Kind kind = Kind::None;
  double until = 0.0;  // game or real time to resume at; for NextFrame the frame it waits after
};

// State of a started routine, shared with whatever completes its external wait (a task holds it
// weakly, so a task finishing after the routine has gone touches nothing).
struct RoutineState {
  RoutineWait wait;
  bool externalDone = false;  // set on the main thread by a completed external wait
  bool finished = false;
  bool cancelled = false;  // stopped, or ended by an exception: the scheduler destroys it
};

class Routine {
 public:
  struct promise_type {
    // Used on the outermost routine only: the scheduler keeps this one.
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    // Outermost routine only: the deepest nested routine being run, the one to resume.
    coroutine_handle<promise_type> innermost;
    promise_type* parent = nullptr;  // the routine awaiting this one, while nested
    Routine get_return_object() { return Routine(coroutine_handle<promise_type>::from_promise(*this)); }
    suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coroutine_handle<> await_suspend(coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    promise_type& outermost() {
      promise_type* p = this;
      while (p->parent) p = p->parent;
      return *p;
    }
  };

  Routine() = default;
  explicit Routine(coroutine_handle<promise_type> h) : _handle(h) {}
  Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  coroutine_handle<promise_type> handle() const { return _handle; }
  coroutine_handle<promise_type> Release() {
    auto h = _handle;
    _handle = {};
    return h;
  }

  // co_await of a nested routine: it starts at once and the awaiting routine continues when it
  // has run to its end. The nested frame belongs to this Routine object, which lives in the
  // awaiting routine's frame.
  bool await_ready() const noexcept { return !_handle || _handle.done(); }
  coroutine_handle<> await_suspend(coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

 private:
  coroutine_handle<promise_type> _handle;
};

namespace detail {
// Sets the wait of the running routine; implemented by the scheduler.
void SuspendCurrentRoutine(coroutine_handle<Routine::promise_type> h, RoutineWait wait);
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<Routine::promise_type> h) const {
    detail::SuspendCurrentRoutine(h, {RoutineWait::Kind::NextFrame, 0.0});
  }
  void await_resume() const noexcept {}
};

struct Seconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<Routine::promise_type> h) const {
    detail::SuspendCurrentRoutine(h, {RoutineWait::Kind::GameSeconds, detail::GameTimeNow() + seconds});
  }
  void await_resume() const noexcept {}
};

struct RealSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<Routine::promise_type> h) const {
    detail::SuspendCurrentRoutine(h, {RoutineWait::Kind::RealSeconds, detail::RealTimeNow() + seconds});
  }
  void await_resume() const noexcept {}
};

}  // namespace kb
