#pragma once
// Components: the behaviour attached to a GameObject.
//
// Lifecycle contract (all hooks run on the main thread, inside the frame loop):
//  - Awake: once, when the component first exists on an object that is active in the hierarchy
//    (at creation, or later when the object is activated). On a scene load or an instantiation
//    every Awake of the new objects runs before any Start.
//  - OnEnable / OnDisable: whenever the component becomes / stops being active and enabled.
//  - Start: once, before the component's first Update, on the first frame in which it is active
//    and enabled. A component created during a frame's Update gets its Start on the next frame.
//  - FixedUpdate: every physics step, before the physics world steps.
//  - Collision / trigger enter and exit: after each physics step, in a stable order. The other
//    side of an exit may already be destroyed; check its Ref.
//  - Update, then LateUpdate: once per frame.
//  - OnApplicationPause / OnApplicationFocus / OnApplicationQuit: raised by the platform.
//  - OnDestroy: when the component or its object goes, if Awake ran. The C++ destructor may come
//    later (the storage of what is destroyed during play waits in the release queue,
//    platform/memory.h): let go of outside resources in OnDisable or OnDestroy, not the destructor.
// Hooks may create, destroy, activate and re-parent objects; structural changes to the lists the
// engine walks take effect for the next walk. Disabled components and components on inactive
// objects get no Start, Update, LateUpdate, FixedUpdate, collision or trigger hooks.
//
// Naming in the engine layer: properties are camelCase getters with a PascalCase Set… setter
// (position(), SetPosition()); operations are PascalCase.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/schema.h"

namespace kb {

class Collider;
class Rigidbody;
class Routine;
struct RoutineState;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // pointing from the other body towards this one
  float separation = 0.0f;
};

// What a collision hook receives about the other side.
struct Collision {
  Ref<GameObject> gameObject;  // the other side's rigid body's object, else its collider's
  Ref<Collider> collider;      // the other side's collider
  Ref<Rigidbody> rigidbody;    // the other side's rigid body, if any
  Ref<Collider> thisCollider;  // our own collider that touched
  Vector3 relativeVelocity;
  std::vector<ContactPoint> contacts;
};

// What a trigger hook receives: the other collider (which may be destroyed by the exit).
struct TriggerContact {
  Ref<Collider> other;
  Ref<GameObject> otherObject;  // the other collider's object
};

using RoutineId = uint64_t;

class Component : public Object {
 public:
  static const TypeInfo& StaticType();
  ~Component() override;

  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  bool CompareTag(std::string_view tag) const;

  // ---- scheduled calls (game time; they die with the component) ----
  // By the name of an operation registered in the schema.
  void Invoke(std::string_view operation, float delaySeconds);
  void InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
  // By a name of the caller's choosing, running the given function.
  void Invoke(std::string name, float delaySeconds, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delaySeconds, float repeatSeconds, std::function<void()> fn);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // ---- routines (C++20 coroutines owned by this component) ----
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Calls a registered operation by name; false (and an engine error) if there is none.
  bool SendMessage(std::string_view operation, const OperationArg& arg = {});

 protected:
  Component();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(const TriggerContact&) {}
  virtual void OnTriggerExit(const TriggerContact&) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Engine;
  friend class GameObject;
  friend class ComponentHooks;
  friend struct internal::Core;
  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _onEnableCalled = false;            // true between OnEnable and OnDisable
  bool _dying = false;                     // its OnDisable / OnDestroy are running; gone afterwards
  bool _destroyHeard = false;              // OnDestroy has been called (it is called once)
  size_t _slot = static_cast<size_t>(-1);  // place in the engine's list of awoken components
  // Places in the engine's lists of the awoken that wait for Start or have a per-frame hook.
  uint32_t _hookSlots[4] = {~0u, ~0u, ~0u, ~0u};
  uint32_t _routineCount = 0;
  uint32_t _scheduledCount = 0;
};

// Lets engine subsystems (physics, UI, …) raise hooks without being friends of every class.
class ComponentHooks {
 public:
  static void CollisionEnter(Component& c, const Collision& col) { c.OnCollisionEnter(col); }
  static void CollisionExit(Component& c, const Collision& col) { c.OnCollisionExit(col); }
  static void TriggerEnter(Component& c, const TriggerContact& t) { c.OnTriggerEnter(t); }
  static void TriggerExit(Component& c, const TriggerContact& t) { c.OnTriggerExit(t); }
};

// Base of authored data assets (catalogues, tuning tables): a JSON file under assets/ whose
// fields follow the type's schema. Loaded once, shared, kept for the whole run.
class DataAsset : public Object {
 public:
  static const TypeInfo& StaticType();
  const std::string& assetPath() const { return _assetPath; }

 private:
  friend class AssetDatabase;
  std::string _assetPath;
};

}  // namespace kb
