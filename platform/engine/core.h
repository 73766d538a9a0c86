#pragma once
// The engine's private state and the operations that reach inside objects, components and
// scenes. Only the engine's own sources include this.
//
// Lists the frame walks (awoken components, systems, scheduled calls, routines) are walked by
// index up to the length they had when the walk began; an entry that goes is set to null or
// marked dead, and the holes are closed between frames. So anything created during a walk is
// seen by the next walk, and nothing is freed under a walk's feet.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/routine.h"
#include "platform/memory.h"
#include "platform/memory/release_queue.h"

namespace kb {

// A call planned by Component::Invoke / InvokeRepeating.
struct ScheduledCall {
  Component* owner = nullptr;
  std::string name;
  double due = 0.0;                          // game time
  float repeat = 0;                          // seconds between calls; 0 for a single call
  const OperationInfo* operation = nullptr;  // by operation name, else fn
  std::function<void()> fn;
  bool dead = false;
};

// A component held across hooks that may destroy it: check life before using the pointer.
struct HeldComponent {
  std::shared_ptr<ObjectLife> life;
  Component* component = nullptr;
};

// A routine started by Component::StartCoroutine; the scheduler owns its frame.
struct RoutineEntry {
  RoutineId id = 0;
  Component* owner = nullptr;
  coroutine_handle<Routine::promise_type> handle;
  uint64_t lastPass = 0;  // routine pass that last resumed it, so one pass resumes it once
  bool running = false;
  bool dead = false;
};

struct Engine::Internals {
  explicit Internals(Engine& e) : engine(e) {}
  Engine& engine;

  // Every GameObject of every scene (templates included) is owned here.
  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects;
  // Entries set aside for the objects of reserved copies (Memory::ReserveCopies).
  std::vector<decltype(objects)::node_type> spareObjectEntries;

  // Components whose Awake has run, in that order.
  std::vector<Component*> awoken;
  size_t awokenHoles = 0;
  // The frame walks' lists, each the awoken in the order they woke: those still waiting for
  // Start, and those whose type has code for FixedUpdate, Update, LateUpdate. A frame walks only
  // the components with something to do, in the order a walk of every awoken one would call them.
  enum HookList : size_t { kWaitingForStart, kFixedUpdaters, kUpdaters, kLateUpdaters, kHookLists };
  struct Walked {
    std::vector<Component*> list;
    size_t holes = 0;
  };
  Walked hookLists[kHookLists];
  size_t unstarted = 0;  // awoken components still waiting for Start
  size_t dormant = 0;    // components made and not yet awoken (nor gone), templates' included
  int walking = 0;       // walks in progress; holes are closed only when none is

  std::vector<EngineSystem*> systems;
  size_t systemHoles = 0;

  struct PendingDestroy {
    std::shared_ptr<ObjectLife> life;
    double due = 0.0;  // game time
  };
  std::vector<PendingDestroy> destroyQueue;

  // Storage of objects destroyed during play, not yet released (platform/memory.h).
  internal::ReleaseQueue releaseQueue;
  int pacedCollectors = 0;  // PacedCollection claims held: slices release the queue
  int freeingAtOnce = 0;    // a scene unload or a discard is running: storage goes at once
  CollectionStats collectionStats;

  std::vector<std::unique_ptr<ScheduledCall>> calls;
  // Finished calls kept for reuse, so planning a call in steady play allocates nothing.
  std::vector<std::unique_ptr<ScheduledCall>> spareCalls;
  std::vector<std::unique_ptr<RoutineEntry>> routines;
  RoutineId nextRoutineId = 1;
  uint64_t routinePass = 0;

  struct RealTimer {
    double due = 0.0;  // real time
    std::function<void()> fn;
  };
  std::vector<RealTimer> realTimers;
  std::vector<std::function<void()>> dueRealTimers;  // reused by each pass over realTimers

  // Reused lists for activation walks, one per nesting level (hooks activate objects too), so
  // switching pooled objects on and off allocates nothing once warm.
  std::deque<std::vector<HeldComponent>> scratch;
  size_t scratchDepth = 0;

  std::optional<int> pendingSceneLoad;
  std::vector<Ref<Camera>> cameras;  // enabled cameras, in the order they were enabled
  int screenWidth = 0;
  int screenHeight = 0;
  bool shutDown = false;
};

namespace internal {

// While one lives (a scene unload, a discarded load), dead objects are freed at once, not queued.
class FreeingAtOnce {
 public:
  explicit FreeingAtOnce(Engine::Internals& state) : _state(state) { ++_state.freeingAtOnce; }
  ~FreeingAtOnce() { --_state.freeingAtOnce; }
  FreeingAtOnce(const FreeingAtOnce&) = delete;
  FreeingAtOnce& operator=(const FreeingAtOnce&) = delete;

 private:
  Engine::Internals& _state;
};

struct Core {
  // ---- where things are ----
  static Engine::Internals& State();             // of the current engine; a programmer error without one
  static bool IsLive(const GameObject& object);  // in the active or the persistent scene

  // ---- building (no hooks) ----
  static GameObject& NewObject(Scene& scene, std::string name);
  static Component& NewComponent(GameObject& object, const TypeInfo& type);
  static void ReserveComponentSlots(GameObject& object, size_t more);
  static void ReserveChildSlots(Transform& parent, size_t more);
  // Entries of the engine's object table for `more` objects of reserved copies to come.
  static void ReserveObjectEntries(size_t more);
  static void RemoveFromParentOrScene(GameObject& object);
  static void SetSceneOfSubtree(GameObject& object, Scene* scene);
  static void RefreshActiveCache(GameObject& top);
  static void SetActiveSilently(GameObject& object, bool active);
  static void SetEnabledSilently(Component& component, bool enabled);
  static void MoveRootToScene(GameObject& root, Scene& scene);

  // ---- activation ----
  // Awake for every component of the subtrees that is live and active in the hierarchy and has
  // not woken yet (all of them first), then OnEnable / OnDisable wherever the state changed.
  static void Activate(std::span<GameObject* const> tops);
  static void Activate(GameObject& top) {
    GameObject* one = &top;
    Activate(std::span<GameObject* const>(&one, 1));
  }
  // OnEnable or OnDisable if the component's state differs from what it was last told.
  static void SyncEnabled(Component& component);
  static bool ShouldBeEnabled(const Component& component);

  // ---- hooks (each guarded: an exception is logged as an engine error) ----
  static void CallAwake(Component& c);
  static void CallStart(Component& c);
  static void CallOnDestroy(Component& c);
  template <class Fn>
  static void Hook(Component& c, const char* hook, Fn&& body) {
    try {
      body();
    } catch (...) {
      ReportHookException(c, hook);
    }
  }
  static void ReportHookException(Component& c, const char* hook);

  // ---- destruction ----
  static void DestroyNow(Object& object);
  static void DestroyObjectNow(GameObject& object);
  static void DestroyComponentNow(Component& component);
  // What hooks placed under a dying tree goes too, with its own hooks.
  static void DestroyNewcomers(GameObject& dying);
  static void CollectNewcomers(GameObject& object, std::vector<std::shared_ptr<ObjectLife>>& out);
  static void DeleteTree(GameObject& root);  // no hooks; systems hear ObjectDestroying
  // The storage of a dead object: to the release queue during play, else freed now.
  static void Retire(Engine::Internals& state, std::unique_ptr<Object> object);
  static void ReleaseComponent(Component& component);  // off every engine list
  static void RunDestroyQueue(Engine::Internals& state);
  static void DestroyScene(Scene& scene);  // every root, hooks included
  static LoadResult LoadScene(Engine& engine, const std::string& assetPath, int buildIndex,
                              const std::string& listedAt = "");

  // ---- awoken list ----
  static void AddAwoken(Engine::Internals& state, Component& c);
  static void RemoveAwoken(Engine::Internals& state, Component& c);
  // Room in the awoken list and the walks' lists for every component that may still wake.
  static void MakeRoomForWakers(Engine::Internals& state);
  template <class Fn>
  static void WalkAwoken(Engine::Internals& state, Fn&& fn) {
    ++state.walking;
    for (size_t i = 0, n = state.awoken.size(); i < n; ++i)
      if (Component* c = state.awoken[i]) fn(*c);
    --state.walking;
  }
  template <class Fn>
  static void WalkHookList(Engine::Internals& state, Engine::Internals::HookList which, Fn&& fn) {
    ++state.walking;
    const std::vector<Component*>& list = state.hookLists[which].list;
    for (size_t i = 0, n = list.size(); i < n; ++i)
      if (Component* c = list[i]) fn(*c);
    --state.walking;
  }
  static void LeaveHookList(Engine::Internals& state, Component& c, Engine::Internals::HookList which);
  template <class Fn>
  static void WalkSystems(Engine::Internals& state, Fn&& fn) {
    ++state.walking;
    for (size_t i = 0, n = state.systems.size(); i < n; ++i)
      if (EngineSystem* s = state.systems[i]) fn(*s);
    --state.walking;
  }
  static void CloseHoles(Engine::Internals& state);

  // ---- frame phases on components ----
  static void StartPhase(Engine::Internals& state);
  static void UpdatePhase(Engine::Internals& state);
  static void LateUpdatePhase(Engine::Internals& state);
  static void FixedUpdatePhase(Engine::Internals& state);

  // ---- scheduled calls ----
  static void Schedule(Component& owner, std::string name, float delay, float repeat,
                       const OperationInfo* operation, std::function<void()> fn);
  static void CancelCalls(Component& owner, std::string_view name, bool all);
  static bool HasCalls(const Component& owner, std::string_view name, bool any);
  static void RunDueCalls(Engine::Internals& state);
  // Keeps the finished calls for reuse and closes their places, in order.
  static void DropDeadCalls(Engine::Internals& state);

  // ---- routines ----
  static RoutineId StartRoutine(Component& owner, Routine routine);
  static void ResumeRoutine(Engine::Internals& state, RoutineEntry& entry);
  static void EndRoutine(RoutineEntry& entry);
  static void StopRoutine(Component& owner, RoutineId id);
  static void StopRoutines(Component& owner);
  static void RunDueRoutines(Engine::Internals& state);
  static void DestroyAllRoutines(Engine::Internals& state);
  static void RunRealTimers(Engine::Internals& state);

  // ---- private parts ----
  static Engine::Internals& StateOf(Engine& e) { return *e._internals; }
};

}  // namespace internal
}  // namespace kb
