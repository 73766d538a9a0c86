#pragma once
// Engine objects and the weak handles that point at them across frames.
//
// An Object (a GameObject, a Component or a data asset) owns a small shared "life" record.
// Ref<T> keeps that record, never the object: once the object is really destroyed the
// record says so, and every Ref reports "destroyed". A Ref that was never set is "missing".
// Raw pointers from Get() are for use inside one call only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace kb {

class Object;
class GameObject;
class Transform;
struct TypeInfo;
namespace internal {
struct Core;
}

struct ObjectLife {
  Object* object = nullptr;
  bool alive = true;
};

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Storage comes from what Memory::ReserveComponents set aside, when the type has some waiting.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* block) noexcept;

  // Runtime type of the object, as registered in its schema.
  virtual const TypeInfo& Type() const = 0;

  // Unique for the run, never reused.
  uint64_t instanceId() const { return _instanceId; }
  const std::shared_ptr<ObjectLife>& life() const { return _life; }
  // True once Destroy was asked for (the object itself goes at the end of the frame).
  bool destroyPending() const { return _destroyPending; }

  // Deferred to the end of the frame; delay in game seconds.
  static void Destroy(Object* object, float delaySeconds = 0.0f);
  static void Destroy(Object& object, float delaySeconds = 0.0f) { Destroy(&object, delaySeconds); }
  // At once: hooks run, the object and (for a GameObject) its subtree are gone on return.
  static void DestroyImmediate(Object* object);
  static void DestroyImmediate(Object& object) { DestroyImmediate(&object); }
  // Moves a root object into the persistent scene, which scene loads leave alone.
  static void DontDestroyOnLoad(GameObject& object);

 protected:
  void MarkDead();

 private:
  friend class Engine;
  friend struct internal::Core;
  std::shared_ptr<ObjectLife> _life;
  uint64_t _instanceId;
  bool _destroyPending = false;
};

// Common untyped part of Ref<T>, so the loader and the template copier can rewrite
// references without knowing T.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* object) : _life(object ? object->life() : nullptr) {}
  Object* GetObject() const { return _life && _life->alive ? _life->object : nullptr; }
  bool IsValid() const { return _life && _life->alive; }
  bool IsMissing() const { return !_life; }
  bool IsDestroyed() const { return _life && !_life->alive; }
  void ResetTo(const Object* object) { _life = object ? object->life() : nullptr; }
  void Reset() { _life.reset(); }
  bool SameAs(const RefBase& o) const { return _life == o._life; }

 private:
  std::shared_ptr<ObjectLife> _life;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* object) : RefBase(AsObject(object)) {}
  Ref(const T& object) : Ref(&object) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return IsValid(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  static const Object* AsObject(const T* p) { return p; }
};

[[noreturn]] void FailDeadRef();

template <class T>
T* Ref<T>::operator->() const {
  T* p = Get();
  if (!p) FailDeadRef();
  return p;
}

}  // namespace kb
