// Calls planned by Component::Invoke and InvokeRepeating, in game time.
// They survive the component being disabled or its object deactivated, not its destruction.
#include <algorithm>

#include "platform/engine/core.h"
#include "platform/engine/log.h"

namespace kb::internal {

void Core::Schedule(Component& owner, std::string name, float delay, float repeat,
                    const OperationInfo* operation, std::function<void()> fn) {
  Engine::Internals& state = State();
  if (owner._dying) return;
  std::unique_ptr<ScheduledCall> call;
  if (state.spareCalls.empty()) {
    call = std::make_unique<ScheduledCall>();
    // Every call may come back to the spares at once (DropDeadCalls, in a frame of play): their
    // list has the room now, while a call is being made anyway.
    const size_t all = state.calls.size() + 1;
    if (state.spareCalls.capacity() < all) state.spareCalls.reserve(2 * all);
  } else {
    call = std::move(state.spareCalls.back());
    state.spareCalls.pop_back();
    call->dead = false;
  }
  call->owner = &owner;
  call->name = std::move(name);
  call->due = state.engine.clock().time + std::max(0.0f, delay);
  call->repeat = std::max(0.0f, repeat);
  call->operation = operation;
  call->fn = std::move(fn);
  state.calls.push_back(std::move(call));
  ++owner._scheduledCount;
}

void Core::CancelCalls(Component& owner, std::string_view name, bool all) {
  if (!owner._scheduledCount) return;
  for (auto& call : State().calls)
    if (!call->dead && call->owner == &owner && (all || call->name == name)) {
      call->dead = true;
      --owner._scheduledCount;
    }
}

bool Core::HasCalls(const Component& owner, std::string_view name, bool any) {
  if (!owner._scheduledCount) return false;
  for (auto& call : State().calls)
    if (!call->dead && call->owner == &owner && (any || call->name == name)) return true;
  return false;
}

// Each due call runs once per frame; a repeating one that fell behind catches up a call per frame.
void Core::RunDueCalls(Engine::Internals& state) {
  ++state.walking;
  const double now = state.engine.clock().time;
  for (size_t i = 0, n = state.calls.size(); i < n; ++i) {
    ScheduledCall& call = *state.calls[i];
    if (call.dead || call.due > now) continue;
    Component& owner = *call.owner;
    if (call.repeat > 0.0f) {
      call.due += call.repeat;
    } else {
      call.dead = true;
      --owner._scheduledCount;
    }
    if (call.operation) {
      CallOperation(owner, *call.operation, {});
    } else if (call.fn) {
      Hook(owner, "Invoke", [&] { call.fn(); });
    }
  }
  --state.walking;
}

void Core::DropDeadCalls(Engine::Internals& state) {
  size_t kept = 0;
  for (size_t i = 0; i < state.calls.size(); ++i) {
    std::unique_ptr<ScheduledCall>& call = state.calls[i];
    if (call->dead) {
      call->fn = nullptr;  // what it captured goes now, as with the call itself before
      state.spareCalls.push_back(std::move(call));
    } else {
      if (kept != i) state.calls[kept] = std::move(call);
      ++kept;
    }
  }
  state.calls.resize(kept);
}

}  // namespace kb::internal
