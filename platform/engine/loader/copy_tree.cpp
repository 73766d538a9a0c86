// Deep copies of object trees: templates instantiated by the loader and by game code.
//
// A copy gets the original's names, tags, layers, active flags, local placement, components
// with their enabled flags and every schema field (plain assignment through the schema). Then
// each reference inside the copied fields (also inside lists, structs and event lists) that
// points into the original tree is turned to the matching copy; references to anything
// outside stay as they are. Listeners that code added to an event list at run time belong to
// the original and are not copied; the authored bindings are.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/engine_internals.h"
#include "platform/engine/object_storage.h"

namespace kb::internal {

namespace {

// Original → copy, for every object and component of the tree. Filled in tree order, sorted
// once before the remapping: one allocation where a hash map made one per entry.
class CopyMap {
 public:
  void reserve(size_t n) { _pairs.reserve(n); }
  void clear() { _pairs.clear(); }
  void Add(const Object* original, Object* copy) { _pairs.emplace_back(original, copy); }
  void Seal() {
    std::sort(_pairs.begin(), _pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
  }
  // The copy of `original`; nullptr when it is not part of the tree.
  Object* Find(const Object* original) const {
    auto it = std::lower_bound(_pairs.begin(), _pairs.end(), original,
                               [](const Pair& p, const Object* o) { return p.first < o; });
    return it != _pairs.end() && it->first == original ? it->second : nullptr;
  }

 private:
  using Pair = std::pair<const Object*, Object*>;
  std::vector<Pair> _pairs;
};

// The lists of a copy, kept for the next one: copying a template in play allocates only the copy.
struct CopyLists {
  CopyMap map;
  std::vector<Component*> copies;  // components whose fields need remapping
  bool inUse = false;
};

struct Copier {
  Scene& scene;
  CopyMap& map;
  std::vector<Component*>& copies;

  GameObject& Copy(const GameObject& original, Transform* parent) {
    GameObject& copy = CreateObjectSilently(scene, original.name());
    if (parent) copy.transform().SetParent(parent, false);
    copy.SetTag(original.tag());
    copy.SetLayer(original.layer());
    SetActiveSilently(copy, original.activeSelf());
    const Transform& from = original.transform();
    Transform& to = copy.transform();
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    map.Add(&original, &copy);
    map.Add(&from, &to);
    for (const auto& c : original.components()) {
      if (c.get() == &from) continue;
      Component& made = AddComponentSilently(copy, c->Type());
      for (const FieldInfo& field : c->Type().fields)
        field.copy(static_cast<const Object*>(c.get()), static_cast<Object*>(&made));
      SetEnabledSilently(made, c->enabled());
      map.Add(c.get(), &made);
      copies.push_back(&made);
    }
    for (const Transform* child : from.children()) Copy(child->gameObject(), &to);
    return copy;
  }

  void Remap(RefBase& ref) const {
    if (Object* target = ref.GetObject())
      if (Object* copy = map.Find(target)) ref.ResetTo(copy);
  }

  void Remap(const FieldType& type, void* value) const {
    switch (type.kind) {
      case FieldKind::GameObjectRef:
      case FieldKind::ComponentRef:
        Remap(*static_cast<RefBase*>(value));
        return;
      case FieldKind::Struct:
        for (const FieldInfo& field : type.structInfo->fields) Remap(field.type, field.address(value));
        return;
      case FieldKind::List: {
        const size_t n = type.list.size(value);
        for (size_t i = 0; i < n; ++i) Remap(*type.element, type.list.at(value, i));
        return;
      }
      case FieldKind::EventList: {
        auto& events = *static_cast<EventList*>(value);
        for (EventBinding& binding : events.bindings) {
          Remap(binding.target);
          if (auto* arg = std::get_if<RefBase>(&binding.argument)) Remap(*arg);
        }
        events.listeners.clear();
        return;
      }
      default:
        return;  // plain values, and data assets, which are never part of a tree
    }
  }
};

// Components of the tree, Transforms included; `objects` counts the objects.
size_t ComponentsIn(const GameObject& object, size_t& objects) {
  ++objects;
  size_t n = object.components().size();
  for (const Transform* child : object.transform().children())
    n += ComponentsIn(child->gameObject(), objects);
  return n;
}

// The kept lists, or fresh ones when a copy is already using them.
class ListsInUse {
 public:
  ListsInUse() : _lists(Kept().inUse ? _own : Kept()) {
    _lists.inUse = true;
    _lists.map.clear();
    _lists.copies.clear();
  }
  ~ListsInUse() { _lists.inUse = false; }
  ListsInUse(const ListsInUse&) = delete;
  ListsInUse& operator=(const ListsInUse&) = delete;
  CopyLists& operator*() { return _lists; }

 private:
  static CopyLists& Kept() {
    static thread_local CopyLists kept;
    return kept;
  }
  CopyLists _own;
  CopyLists& _lists;
};

}  // namespace

GameObject& CopyTree(const GameObject& original, Scene& scene) {
  ListsInUse lists;
  Copier copier{scene, (*lists).map, (*lists).copies};
  // An enemy is a hundred objects and more components: sized once, not grown on the way.
  size_t objects = 0;
  const size_t components = ComponentsIn(original, objects);
  copier.map.reserve(objects + components);
  copier.copies.reserve(components);
  GameObject& root = copier.Copy(original, nullptr);
  copier.map.Seal();
  for (Component* c : copier.copies)
    for (const FieldInfo& field : c->Type().fields)
      copier.Remap(field.type, field.address(static_cast<Object*>(c)));
  return root;
}

}  // namespace kb::internal

namespace kb {

namespace {

// The scene a copy is made in: its parent's, else the active one.
Scene& SceneFor(const Transform* parent) {
  if (parent && parent->gameObject().scene()) return *parent->gameObject().scene();
  return Engine::Current().activeScene();
}

// A copy of a template in play: it takes storage set aside for copies of its original, if any.
GameObject& CopyForPlay(const GameObject& original, Scene& scene) {
  const internal::ObjectStorage::CopyOffer reserved(&original);
  return internal::CopyTree(original, scene);
}

// Copy at the root of the scene holding the original's world position, rotation and scale.
GameObject& CopyInWorldPlacement(const GameObject& original, const Transform* parent) {
  GameObject& copy = CopyForPlay(original, SceneFor(parent));
  const Transform& from = original.transform();
  copy.transform().SetPositionAndRotation(from.position(), from.rotation());
  copy.transform().SetLocalScale(from.lossyScale());
  return copy;
}

GameObject& Awakened(GameObject& copy) {
  internal::AwakenSubtree(copy);
  return copy;
}

}  // namespace

GameObject& Instantiate(const GameObject& original) {
  return Awakened(CopyInWorldPlacement(original, nullptr));
}

GameObject& Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  if (!parent) return Instantiate(original);
  if (worldPositionStays) {
    GameObject& copy = CopyInWorldPlacement(original, parent);
    copy.transform().SetParent(parent, true);
    return Awakened(copy);
  }
  GameObject& copy = CopyForPlay(original, SceneFor(parent));
  copy.transform().SetParent(parent, false);
  return Awakened(copy);
}

GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  GameObject& copy = CopyForPlay(original, SceneFor(parent));
  if (parent) copy.transform().SetParent(parent, false);
  copy.transform().SetPositionAndRotation(position, rotation);
  return Awakened(copy);
}

}  // namespace kb
