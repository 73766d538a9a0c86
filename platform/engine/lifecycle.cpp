// Awake, OnEnable / OnDisable and the per-frame hooks of components.

#include <algorithm>

#include "platform/engine/core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/object_storage.h"

namespace kb::internal {

namespace {

// Value of _slot while a component is not in state.awoken.
constexpr size_t kNoSlot = static_cast<size_t>(-1);

// Borrows the scratch list of the current nesting level for one activation walk.
class Scratch {
 public:
  explicit Scratch(Engine::Internals& state) : _state(state), _list(Borrow(state)) {}
  ~Scratch() {
    _list.clear();
    --_state.scratchDepth;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<HeldComponent>& list() { return _list; }

 private:
  static std::vector<HeldComponent>& Borrow(Engine::Internals& state) {
    // Hooks may activate further objects, so walks nest: the outermost uses scratch[0], one
    // started from its hooks scratch[1]. An outer walk still holds a reference to its list while
    // the container grows here.
    if (state.scratch.size() <= state.scratchDepth) state.scratch.emplace_back();
    return state.scratch[state.scratchDepth++];
  }
  Engine::Internals& _state;
  std::vector<HeldComponent>& _list;
};

// The components of a subtree, parents first; Transforms have no hooks and are left out.
void Collect(GameObject& object, std::vector<HeldComponent>& out) {
  // The life record goes along with the pointer, so that a walk can tell whether an earlier hook
  // destroyed the component before touching it.
  for (auto& c : object.components())
    if (c.get() != &object.transform()) out.push_back({c->life(), c.get()});
  for (Transform* child : object.transform().children()) Collect(child->gameObject(), out);
}

}  // namespace

Engine::Internals& Core::State() {
  return *Engine::Current()._internals;
}

// False for templates, for objects in a scene that is neither the active nor the persistent one,
// and when no engine is current.
bool Core::IsLive(const GameObject& object) {
  Engine* engine = Engine::CurrentOrNull();
  return engine &&
         (object._scene == engine->_activeScene.get() || object._scene == engine->_persistentScene.get());
}

// Relies on the parent's cached value being right already, then works downwards. With an inactive
// parent, a child whose _activeSelf is true still gets false, and so do all its descendants.
void Core::RefreshActiveCache(GameObject& top) {
  Transform* parent = top._transform->_parent;
  bool parentActive = !parent || parent->gameObject()._activeInHierarchy;
  top._activeInHierarchy = parentActive && top._activeSelf;
  for (Transform* child : top._transform->_children) RefreshActiveCache(child->gameObject());
}

bool Core::ShouldBeEnabled(const Component& c) {
  const GameObject& o = *c._gameObject;
  return c._awoken && c._enabled && !c._dying && o._activeInHierarchy && !o._dying && IsLive(o);
}

void Core::SyncEnabled(Component& c) {
  bool should = ShouldBeEnabled(c);
  if (should == c._onEnableCalled) return;
  // Recorded before the hook runs: if OnEnable disables its own component, the nested call sees
  // true here and can answer with OnDisable.
  c._onEnableCalled = should;
  if (should) {
    Hook(c, "OnEnable", [&] { c.OnEnable(); });
  } else {
    Hook(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

// Works in separate passes: first the activity of all subtrees is refreshed and their components
// collected, then every Awake runs, and only then OnEnable or OnDisable. An OnEnable can therefore
// count on the other collected components that qualify having had their Awake. Components that a
// hook adds are not in this list; AddComponent activates them itself.
void Core::Activate(std::span<GameObject* const> tops) {
  Scratch scratch(State());
  std::vector<HeldComponent>& held = scratch.list();
  for (GameObject* top : tops) {
    RefreshActiveCache(*top);
    Collect(*top, held);
  }
  for (HeldComponent& h : held) {
    if (!h.life->alive) continue;
    Component& c = *h.component;
    const GameObject& o = *c._gameObject;
    // Tested afresh for each component, since an earlier Awake may have deactivated, destroyed or
    // already awoken it.
    if (!c._awoken && !c._dying && !o._dying && o._activeInHierarchy && IsLive(o)) CallAwake(c);
  }
  for (HeldComponent& h : held) {
    if (!h.life->alive) continue;
    Component& c = *h.component;
    SyncEnabled(c);
    if (!h.life->alive) continue;  // its OnEnable / OnDisable destroyed it
    // Disabling a component alone leaves its routines running; they stop once its object is
    // inactive or no longer in a loaded scene.
    if (c._routineCount && !(c._gameObject->_activeInHierarchy && IsLive(*c._gameObject))) StopRoutines(c);
  }
}

// ---- hooks ----

void Core::ReportHookException(Component& c, const char* hook) {
  Log::Error(c.Type().name + "." + hook + " on '" + c.name() + "': " + CurrentExceptionText());
}

void Core::CallAwake(Component& c) {
  c._awoken = true;
  Engine::Internals& state = State();
  if (state.dormant) --state.dormant;
  AddAwoken(state, c);
  Hook(c, "Awake", [&] { c.Awake(); });
}

void Core::CallStart(Component& c) {
  // Set before the hook: if Start destroys the component, RemoveAwoken sees it as started and does
  // not lower the unstarted count a second time.
  c._started = true;
  Engine::Internals& state = State();
  --state.unstarted;
  LeaveHookList(state, c, Engine::Internals::kWaitingForStart);
  Hook(c, "Start", [&] { c.Start(); });
}

void Core::CallOnDestroy(Component& c) {
  // A component that never had Awake hears no OnDestroy, and one that had hears it once at most.
  if (!c._awoken || c._destroyHeard) return;
  c._destroyHeard = true;
  Hook(c, "OnDestroy", [&] { c.OnDestroy(); });
}

// ---- the list of awoken components ----

namespace {

constexpr uint32_t kNoHookSlot = ~0u;

// Components that may still wake: those made and not awoken yet (an inactive prop's pieces, a
// pool's copies kept inactive) and the storage set aside for components and copies play will add.
size_t StillToWake(const Engine::Internals& state) {
  return state.dormant + ObjectStorage::unused();
}

// Room for `more` beyond what the list holds, so that everything still to wake finds its place
// without the list growing in play: the lists grow while a level loads, never in steady play.
void MakeRoom(std::vector<Component*>& list, size_t more) {
  const size_t needed = list.size() + more;
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.size()));
}

void JoinHookList(Engine::Internals& state, Component& c, uint32_t& slot, Engine::Internals::HookList which) {
  auto& walked = state.hookLists[which];
  MakeRoom(walked.list, 1 + StillToWake(state));
  slot = static_cast<uint32_t>(walked.list.size());
  walked.list.push_back(&c);
}

}  // namespace

void Core::MakeRoomForWakers(Engine::Internals& state) {
  const size_t more = StillToWake(state);
  MakeRoom(state.awoken, more);
  for (auto& walked : state.hookLists) MakeRoom(walked.list, more);
}

void Core::AddAwoken(Engine::Internals& state, Component& c) {
  if (c._slot != kNoSlot) return;
  c._slot = state.awoken.size();
  MakeRoom(state.awoken, 1 + StillToWake(state));
  state.awoken.push_back(&c);
  using L = Engine::Internals::HookList;
  if (!c._started) {
    ++state.unstarted;
    JoinHookList(state, c, c._hookSlots[L::kWaitingForStart], L::kWaitingForStart);
  }
  const uint8_t hooks = c.Type().frameHooks;
  if (hooks & kFixedUpdateHook) JoinHookList(state, c, c._hookSlots[L::kFixedUpdaters], L::kFixedUpdaters);
  if (hooks & kUpdateHook) JoinHookList(state, c, c._hookSlots[L::kUpdaters], L::kUpdaters);
  if (hooks & kLateUpdateHook) JoinHookList(state, c, c._hookSlots[L::kLateUpdaters], L::kLateUpdaters);
}

void Core::LeaveHookList(Engine::Internals& state, Component& c, Engine::Internals::HookList which) {
  uint32_t& slot = c._hookSlots[which];
  if (slot == kNoHookSlot) return;
  auto& walked = state.hookLists[which];
  // Emptied rather than erased, so that the slots of the other components and the position of a
  // running walk stay right until CloseHoles.
  walked.list[slot] = nullptr;
  slot = kNoHookSlot;
  ++walked.holes;
}

void Core::RemoveAwoken(Engine::Internals& state, Component& c) {
  if (c._slot == kNoSlot) return;
  state.awoken[c._slot] = nullptr;
  c._slot = kNoSlot;
  ++state.awokenHoles;
  if (!c._started) --state.unstarted;
  for (size_t which = 0; which < Engine::Internals::kHookLists; ++which)
    LeaveHookList(state, c, static_cast<Engine::Internals::HookList>(which));
}

void Core::CloseHoles(Engine::Internals& state) {
  if (state.walking) return;
  if (state.awokenHoles) {
    size_t kept = 0;
    for (Component* c : state.awoken)
      if (c) {
        c->_slot = kept;
        state.awoken[kept++] = c;
      }
    state.awoken.resize(kept);
    state.awokenHoles = 0;
  }
  for (size_t which = 0; which < Engine::Internals::kHookLists; ++which) {
    auto& walked = state.hookLists[which];
    if (!walked.holes) continue;
    size_t kept = 0;
    for (Component* c : walked.list)
      if (c) {
        c->_hookSlots[which] = static_cast<uint32_t>(kept);
        walked.list[kept++] = c;
      }
    walked.list.resize(kept);
    walked.holes = 0;
  }
  if (state.systemHoles) {
    std::erase(state.systems, nullptr);
    state.systemHoles = 0;
  }
  DropDeadCalls(state);
  std::erase_if(state.routines, [](const auto& r) { return r->dead && !r->running && !r->handle; });
  // Between frames, so that what a frame made or set aside finds its room before play needs it.
  if (!state.shutDown) MakeRoomForWakers(state);
}

// ---- per-frame phases ----
// A component is told OnEnable exactly when it is awoken, enabled, active and in a loaded
// scene, so _onEnableCalled is the one test the phases need.

void Core::StartPhase(Engine::Internals& state) {
  // Spares the walk when everything has started. Disabled or inactive components keep their place
  // and their count, and get Start in the first Start phase that finds them enabled.
  if (!state.unstarted) return;
  WalkHookList(state, Engine::Internals::kWaitingForStart, [](Component& c) {
    if (!c._started && c._onEnableCalled) CallStart(c);
  });
}

void Core::UpdatePhase(Engine::Internals& state) {
  WalkHookList(state, Engine::Internals::kUpdaters, [](Component& c) {
    // A component awoken after this frame's Start phase has not started yet, so its first Update
    // waits for the next frame, after its Start.
    if (c._started && c._onEnableCalled) Hook(c, "Update", [&] { c.Update(); });
  });
}

void Core::LateUpdatePhase(Engine::Internals& state) {
  WalkHookList(state, Engine::Internals::kLateUpdaters, [](Component& c) {
    if (c._started && c._onEnableCalled) Hook(c, "LateUpdate", [&] { c.LateUpdate(); });
  });
}

void Core::FixedUpdatePhase(Engine::Internals& state) {
  WalkHookList(state, Engine::Internals::kFixedUpdaters, [](Component& c) {
    // Fixed steps come before the Start phase within a frame, so a new component gets no
    // FixedUpdate in the frame of its Start.
    if (c._started && c._onEnableCalled) Hook(c, "FixedUpdate", [&] { c.FixedUpdate(); });
  });
}

}  // namespace kb::internal
