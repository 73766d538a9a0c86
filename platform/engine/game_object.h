#pragma once
// GameObjects and their Transforms.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/move_watch.h"
#include "platform/engine/object.h"

namespace kb {

class Scene;

namespace detail {
// The component as a T, or nullptr. A final class registered under its own name has exactly one
// type record, so comparing records answers at once; anything else asks dynamic_cast (which
// compares type names along the hierarchy, and showed up in every frame's interface layout).
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T> && requires { typename T::KbRegisteredClass; }) {
    if constexpr (std::is_same_v<typename T::KbRegisteredClass, T>) {
      static const TypeInfo& type = T::StaticType();  // the record never moves: looked up once
      return &c->Type() == &type ? static_cast<T*>(c) : nullptr;
    } else
      return dynamic_cast<T*>(c);
  } else {
    return dynamic_cast<T*>(c);
  }
}
}  // namespace detail

// Placement of an object: local values relative to the parent, world values derived.
// Every GameObject has exactly one, created with it and destroyed with it.
class Transform final : public Component {
  KB_COMPONENT(Transform)

 public:
  Vector3 localPosition() const { return _localPosition; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return _localRotation; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return _localScale; }
  void SetLocalScale(Vector3 s);
  // Both local values at once: the subtree is told of one change, not two.
  void SetLocalPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  Vector3 position() const {
    return _parent ? _parent->WorldMatrix().MultiplyPoint3x4(_localPosition) : _localPosition;
  }
  void SetPosition(Vector3 p);
  Quaternion rotation() const {
    if (!_parent) return _localRotation;
    return _rotationStamp == _changeStamp ? _worldRotation : DeriveRotation();
  }
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  // World scale, ignoring skew.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  Matrix4x4 localToWorldMatrix() const { return WorldMatrix(); }
  Matrix4x4 worldToLocalMatrix() const { return InverseWorldMatrix(); }
  Vector3 TransformPoint(Vector3 p) const { return WorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return InverseWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const;
  Vector3 InverseTransformDirection(Vector3 d) const;
  void Translate(Vector3 delta);  // world space
  void Rotate(Vector3 eulerDeg);  // local space

  Transform* parent() const { return _parent; }
  Transform& root();
  // Keeps the world placement when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform& GetChild(int index) const { return *_children.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or nullptr.
  Transform* Find(std::string_view childName) const;
  bool IsChildOf(const Transform& ancestor) const;

  ~Transform() override;

  // Counts every change of parent anywhere (re-parenting, leaving a parent): whatever was worked
  // out from an object's chain of parents holds while this stays the same.
  static uint64_t ancestryChanges() { return _ancestryChanges; }
  // Counts every local scale set anywhere: a world scale holds while this and the count above
  // stay the same.
  static uint64_t scaleChanges() { return _scaleChanges; }

  // Bumped on every change of placement here or above; physics uses it to see moved objects.
  uint64_t changeStamp() const {
    if (_stampUnread) NoteStampRead();
    return _changeStamp;
  }

 private:
  friend class GameObject;
  friend class Engine;
  friend class MoveWatch;
  friend struct internal::Core;
  void Touch();
  // The cached world values, derived first when stale.
  const Matrix4x4& WorldMatrix() const {
    return _matrixStamp == _changeStamp ? _localToWorld : DeriveWorldMatrix();
  }
  const Matrix4x4& InverseWorldMatrix() const {
    return _inverseStamp == _changeStamp ? _worldToLocal : DeriveInverseWorldMatrix();
  }
  const Matrix4x4& DeriveWorldMatrix() const;
  const Matrix4x4& DeriveInverseWorldMatrix() const;
  Quaternion DeriveRotation() const;
  // Someone now holds this stamp (a cache here, or a reader of changeStamp()), and so holds every
  // stamp above it: each of them must change again on the next move.
  void NoteStampRead() const;
  Vector3 _localPosition;
  Quaternion _localRotation;
  Vector3 _localScale = Vector3::one();
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  uint64_t _changeStamp = 0;

  // World values are derived from the chain of parents; each is kept with the change stamp it
  // was derived at, so reading them again before anything moves costs nothing. A change here or
  // above bumps the stamp (Touch), which retires all of them at once.
  static constexpr uint64_t kNotDerived = ~uint64_t{0};
  // True while nobody has read the current stamp here or anywhere below (no cache derived from it,
  // no changeStamp() asked): another move may then keep the stamps below as they are, as they
  // already differ from every stamp held. Touch skips such children and their subtrees.
  mutable bool _stampUnread = false;
  mutable uint64_t _matrixStamp = kNotDerived;
  mutable uint64_t _inverseStamp = kNotDerived;
  mutable uint64_t _rotationStamp = kNotDerived;
  mutable uint64_t _scaleStamp = kNotDerived;
  mutable Matrix4x4 _localToWorld;
  mutable Matrix4x4 _worldToLocal;
  mutable Quaternion _worldRotation;
  mutable Vector3 _worldScale;
  MoveWatcher* _watchers = nullptr;  // told of each move here or above (see MoveWatch)
  static uint64_t _ancestryChanges;
  static uint64_t _scaleChanges;
};

class GameObject final : public Object {
 public:
  static const TypeInfo& StaticType();
  const TypeInfo& Type() const override { return StaticType(); }

  // A new, active, empty object at the root of the active scene.
  static GameObject& Create(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int layer() const { return _layer; }
  void SetLayer(int layer);

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  Transform& transform() { return *_transform; }
  const Transform& transform() const { return *_transform; }
  Scene* scene() const { return _scene; }
  // Objects held as templates (outside every scene) get no hooks and are not found by tag.
  bool isTemplate() const;

  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(T::StaticType()));
  }
  Component& AddComponent(const TypeInfo& type);

  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
      if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponent(const TypeInfo& type) const;

  // First active object with the tag in the loaded scenes (the persistent one included).
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend struct internal::Core;
  GameObject(std::string name, Scene* scene);
  void VisitSubtree(bool includeInactive, const std::function<void(const GameObject&)>& visit) const;

  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;  // kept up to date by every activation and re-parenting
  bool _dying = false;             // its subtree's OnDestroy hooks are running
  Scene* _scene = nullptr;
  size_t _rootIndex = 0;            // its place in its scene's roots, while it is one
  Transform* _transform = nullptr;  // also _components[0]
  std::vector<std::unique_ptr<Component>> _components;
};

// ---- template definitions ----

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitSubtree(includeInactive, [&](const GameObject& go) {
    if (!found) found = go.GetComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitSubtree(includeInactive, [&](const GameObject& go) {
    for (auto& c : go._components)
      if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
  });
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = _transform; t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return _gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return _gameObject->GetComponentInParent<T>();
}

}  // namespace kb
