// Routines: the coroutine plumbing and the scheduler that resumes them.

#include "platform/engine/core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/tasks.h"

namespace kb {

// ---- the coroutine type ----

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (_handle) _handle.destroy();
    // The source gives up its handle, so one frame is never destroyed by two Routines.
    _handle = o._handle;
    o._handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

coroutine_handle<> Routine::await_suspend(coroutine_handle<promise_type> parent) {
  promise_type& child = _handle.promise();
  child.parent = &parent.promise();
  promise_type& outer = child.outermost();
  // The scheduler holds the outermost frame only. Recording the child there as innermost lets the
  // next resume enter it directly, however deep the nesting. Returning its handle starts the child
  // at once.
  outer.innermost = _handle;
  outer.state->wait = {RoutineWait::Kind::Nested, 0.0};
  return _handle;
}

coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // With no parent this is the frame the scheduler started: the no-op handle returns control to
  // ResumeRoutine, which sees finished and destroys the frame.
  if (!p.parent) {
    p.state->finished = true;
    return noop_coroutine();
  }
  promise_type& outer = p.outermost();
  // A child that ended by an exception must not continue its caller; ResumeRoutine then ends the
  // whole routine from its outermost frame.
  if (outer.state->cancelled) return noop_coroutine();
  auto caller = coroutine_handle<promise_type>::from_promise(*p.parent);
  outer.innermost = caller;
  return caller;
}

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine ended with an exception: " + CurrentExceptionText());
  // The exception is not rethrown, so an awaiting routine cannot catch it: the flag on the shared
  // outermost state stops them all.
  outermost().state->cancelled = true;
}

namespace detail {

void SuspendCurrentRoutine(coroutine_handle<Routine::promise_type> h, RoutineWait wait) {
  Routine::promise_type& outer = h.promise().outermost();
  outer.innermost = h;
  if (wait.kind == RoutineWait::Kind::NextFrame) {
    Engine* engine = Engine::CurrentOrNull();
    // Holds the frame of the suspension, and Due asks for a later one: a wait begun in frame 10 is
    // met in frame 11, not by another pass in frame 10.
    wait.until = engine ? static_cast<double>(engine->clock().frameCount) : 0.0;
  }
  outer.state->wait = wait;
}

double GameTimeNow() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->clock().time : 0.0;
}

double RealTimeNow() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->clock().realtime : 0.0;
}

std::weak_ptr<RoutineState> SuspendOnExternal(coroutine_handle<Routine::promise_type> h) {
  Routine::promise_type& outer = h.promise().outermost();
  outer.innermost = h;
  outer.state->wait = {RoutineWait::Kind::External, 0.0};
  outer.state->externalDone = false;
  return outer.state;
}

void CompleteExternalWait(const std::weak_ptr<RoutineState>& waiter) {
  // A completion that comes after the state is gone, or when the routine is no longer in an
  // external wait, does nothing.
  if (auto state = waiter.lock())
    if (state->wait.kind == RoutineWait::Kind::External) state->externalDone = true;
}

}  // namespace detail

// ---- the scheduler ----

namespace internal {

namespace {

bool Due(const Engine::Clock& clock, const RoutineState& s) {
  switch (s.wait.kind) {
    case RoutineWait::Kind::NextFrame:
      return static_cast<double>(clock.frameCount) > s.wait.until;
    case RoutineWait::Kind::GameSeconds:
      return clock.time >= s.wait.until;
    case RoutineWait::Kind::RealSeconds:
      return clock.realtime >= s.wait.until;
    case RoutineWait::Kind::External:
      return s.externalDone;
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::Nested:
      return true;  // suspended by some other awaitable: next pass
  }
  return true;
}

}  // namespace

// Takes the entry off its owner and destroys its frame. A running frame cannot be destroyed
// under its own feet: it is marked cancelled and goes when it next suspends.
void Core::EndRoutine(RoutineEntry& e) {
  if (!e.dead) {
    // Marked first, so the owner's count drops once even when a routine stopped while running
    // comes here again from ResumeRoutine.
    e.dead = true;
    if (e.owner) --e.owner->_routineCount;
    e.owner = nullptr;
  }
  if (e.running) {
    if (e.handle) e.handle.promise().state->cancelled = true;
    return;
  }
  if (auto h = e.handle) {
    // Cleared before the destroy, because destructors of the frame's locals run inside it and may
    // lead back to this entry.
    e.handle = {};
    h.destroy();
  }
}

void Core::ResumeRoutine(Engine::Internals& state, RoutineEntry& e) {
  Routine::promise_type& outer = e.handle.promise();
  outer.state->wait = {};
  outer.state->externalDone = false;
  e.running = true;
  e.lastPass = state.routinePass;
  outer.innermost.resume();
  e.running = false;
  // dead covers a routine stopped during its own run: EndRoutine could only mark it then, and with
  // running now false this second call destroys the frame.
  if (e.dead || outer.state->finished || outer.state->cancelled) EndRoutine(e);
}

RoutineId Core::StartRoutine(Component& owner, Routine routine) {
  // From here the frame is owned by this function, which either destroys it on refusal or hands it
  // to an entry. An id of 0 means nothing was started.
  auto h = routine.Release();
  if (!h) return 0;
  const GameObject& o = *owner._gameObject;
  if (owner._dying || o._dying || !o._activeInHierarchy || !IsLive(o)) {
    Log::Error("StartCoroutine: '" + o.name() +
               "' is inactive or being destroyed; the routine does not start");
    h.destroy();
    return 0;
  }
  Engine::Internals& state = State();
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = state.nextRoutineId++;
  entry->owner = &owner;
  entry->handle = h;
  h.promise().innermost = h;
  ++owner._routineCount;
  // The entry has its own allocation, so this reference holds even if the routine starts others
  // and the vector grows.
  RoutineEntry& e = *entry;
  state.routines.push_back(std::move(entry));
  RoutineId id = e.id;
  ResumeRoutine(state, e);  // runs up to its first wait now
  return id;
}

void Core::StopRoutine(Component& owner, RoutineId id) {
  // Ending an entry leaves it in the vector, so a stop made from within RunDueRoutines does not
  // shift the indices being walked.
  for (auto& e : State().routines)
    if (e->id == id && e->owner == &owner && !e->dead) EndRoutine(*e);
}

void Core::StopRoutines(Component& owner) {
  if (!owner._routineCount) return;
  for (auto& e : State().routines)
    if (e->owner == &owner && !e->dead) EndRoutine(*e);
}

void Core::DestroyAllRoutines(Engine::Internals& state) {
  for (auto& e : state.routines) EndRoutine(*e);
}

void Core::RunDueRoutines(Engine::Internals& state) {
  ++state.routinePass;
  ++state.walking;
  const Engine::Clock& clock = state.engine.clock();
  // The count is fixed up front: routines started during the pass land beyond it, having already
  // run to their first wait. Indexing, unlike iterators, survives the vector's growth.
  for (size_t i = 0, n = state.routines.size(); i < n; ++i) {
    RoutineEntry& e = *state.routines[i];
    if (e.dead || e.running || !e.handle || e.lastPass == state.routinePass) continue;
    if (Due(clock, *e.handle.promise().state)) ResumeRoutine(state, e);
  }
  --state.walking;
}

}  // namespace internal
}  // namespace kb
