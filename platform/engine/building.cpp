// Creating objects and components without hooks, and the plumbing the loader builds with.
#include <algorithm>

#include "platform/engine/core.h"
#include "platform/engine/engine_internals.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/object_storage.h"

namespace kb::internal {

// Creates the object as a root of the scene, owned by the engine's object map. While copyOffered()
// holds, a spare map node is given the new key and pointer and inserted, which saves allocating a
// node.
GameObject& Core::NewObject(Scene& scene, std::string name) {
  auto* object = new GameObject(std::move(name), &scene);
  Engine::Internals& state = State();
  if (ObjectStorage::copyOffered() && !state.spareObjectEntries.empty()) {
    auto entry = std::move(state.spareObjectEntries.back());
    state.spareObjectEntries.pop_back();
    entry.key() = object;
    entry.mapped().reset(object);
    state.objects.insert(std::move(entry));
  } else {
    state.objects.emplace(object, std::unique_ptr<GameObject>(object));
  }
  scene.AddRoot(*object);
  return *object;
}

// Makes map nodes ahead of time by inserting a null entry and extracting it again. The table is
// sized for live objects, spares and new ones together: with 100 objects, 20 spares and 30 more it
// reserves 150, so using up the spares causes no rehash.
void Core::ReserveObjectEntries(size_t more) {
  Engine::Internals& state = State();
  state.objects.reserve(state.objects.size() + state.spareObjectEntries.size() + more);
  // A key no object has, for the moment each entry is made.
  alignas(GameObject) static const unsigned char placeholder = 0;
  const auto* key = reinterpret_cast<const GameObject*>(&placeholder);
  for (size_t i = 0; i < more; ++i) {
    state.objects.emplace(key, nullptr);
    // Extracting frees the placeholder key for the next round; otherwise the second emplace would
    // find it taken and add nothing.
    state.spareObjectEntries.push_back(state.objects.extract(key));
  }
}

Component& Core::NewComponent(GameObject& object, const TypeInfo& type) {
  // An object's one Transform already exists, so asking for the type returns that one.
  if (&type == &Transform::StaticType()) return *object._transform;
  if (!type.create || type.isAsset || !type.IsA(Component::StaticType()))
    Fail("AddComponent: " + type.name + " is not a component type that can be created");
  std::unique_ptr<Object> created = type.create();
  auto* component = dynamic_cast<Component*>(created.get());
  if (!component) Fail("AddComponent: " + type.name + " did not create a component");
  // Ownership is given up only after the cast has succeeded; until then `created` still holds the
  // object. No hook is called here.
  created.release();
  component->_gameObject = &object;
  object._components.emplace_back(component);
  ++State().dormant;
  return *component;
}

void Core::ReserveComponentSlots(GameObject& object, size_t more) {
  object._components.reserve(object._components.size() + more);
}

void Core::ReserveChildSlots(Transform& parent, size_t more) {
  parent._children.reserve(parent._children.capacity() + more);
}

// Detaches the object from whichever list holds it: its parent's children or its scene's roots. A
// child's _scene is left unchanged and it is not added to the roots, so the caller must place or
// delete it next.
void Core::RemoveFromParentOrScene(GameObject& object) {
  Transform& t = *object._transform;
  if (t._parent) {
    std::erase(t._parent->_children, &t);
    t._parent = nullptr;
    ++Transform::_ancestryChanges;
    t.Touch();  // its world placement is now its local one
  } else if (object._scene) {
    object._scene->RemoveRoot(object);
  }
}

void Core::SetSceneOfSubtree(GameObject& object, Scene* scene) {
  object._scene = scene;
  for (Transform* child : object._transform->_children) SetSceneOfSubtree(child->gameObject(), scene);
}

void Core::SetActiveSilently(GameObject& object, bool active) {
  object._activeSelf = active;
  RefreshActiveCache(object);
}

void Core::SetEnabledSilently(Component& component, bool enabled) {
  component._enabled = enabled;
}

// Does nothing if the object is already a root of this scene. Otherwise detaching comes first,
// because it finds the old root list through _scene, which SetSceneOfSubtree then overwrites for
// the whole subtree. The active cache is refreshed last, since a former parent no longer counts.
void Core::MoveRootToScene(GameObject& root, Scene& scene) {
  if (root._scene == &scene && !root._transform->_parent) return;
  RemoveFromParentOrScene(root);
  scene.AddRoot(root);
  SetSceneOfSubtree(root, &scene);
  RefreshActiveCache(root);
}

// ---- the loader's side of engine_internals.h ----

GameObject& CreateObjectSilently(Scene& scene, std::string name) {
  return Core::NewObject(scene, std::move(name));
}

Component& AddComponentSilently(GameObject& object, const TypeInfo& type) {
  return Core::NewComponent(object, type);
}

void SetActiveSilently(GameObject& object, bool active) {
  Core::SetActiveSilently(object, active);
}

void SetEnabledSilently(Component& component, bool enabled) {
  Core::SetEnabledSilently(component, enabled);
}

void MoveRootToScene(GameObject& root, Scene& scene) {
  Core::MoveRootToScene(root, scene);
}

void AwakenSubtrees(const std::vector<GameObject*>& roots) {
  Core::Activate(roots);
}

void AwakenSubtree(GameObject& root) {
  Core::Activate(root);
}

// Removes a subtree that was built but is not wanted, calling no component hooks itself. Engine
// systems still hear of every object, while the tree is whole and still attached.
void DiscardSilently(GameObject& root) {
  Engine::Internals& state = Core::State();
  const FreeingAtOnce atOnce(state);
  std::vector<GameObject*> objects{&root};
  // The list grows as it is walked, hence the index and the size read anew each time; parents come
  // before their children.
  for (size_t i = 0; i < objects.size(); ++i)
    for (Transform* child : objects[i]->transform().children()) objects.push_back(&child->gameObject());
  for (GameObject* o : objects) Core::WalkSystems(state, [&](EngineSystem& s) { s.ObjectDestroying(*o); });
  Core::RemoveFromParentOrScene(root);
  Core::DeleteTree(root);
}

}  // namespace kb::internal

namespace kb {

void Scene::AddRoot(GameObject& root) {
  root._rootIndex = _roots.size();
  _roots.push_back(&root);
}

void Scene::RemoveRoot(GameObject& root) {
  const size_t at = root._rootIndex;
  if (at >= _roots.size() || _roots[at] != &root) {  // not where it was put: look for it
    CloseRootGaps();
    std::erase(_roots, &root);
    for (size_t i = 0; i < _roots.size(); ++i) _roots[i]->_rootIndex = i;
    return;
  }
  // A root in the middle leaves a null behind, so the others keep their index and nothing shifts.
  // From {A, B, C}, removing B gives {A, null, C} with one gap; removing C then pops it and the
  // trailing null, leaving {A} and no gaps.
  if (at + 1 < _roots.size()) {
    _roots[at] = nullptr;
    ++_rootGaps;
    return;
  }
  _roots.pop_back();
  while (!_roots.empty() && !_roots.back()) {
    _roots.pop_back();
    --_rootGaps;
  }
}

// Squeezes out the nulls in order and renumbers the roots, because RemoveRoot relies on each
// _rootIndex matching its place.
void Scene::CloseRootGaps() const {
  if (_rootGaps == 0) return;
  std::erase(_roots, nullptr);
  for (size_t i = 0; i < _roots.size(); ++i) _roots[i]->_rootIndex = i;
  _rootGaps = 0;
}

}  // namespace kb
