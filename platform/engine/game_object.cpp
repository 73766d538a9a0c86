/*
 * Implements the life of a scene object: building it with its Transform, switching it on and off,
 * adding components and finding objects or components. An object owns its components in one list,
 * while the tree itself runs through the Transforms' parent and child pointers. Changes that may
 * set off hooks are handed to Core::Activate once the object's own state is updated. Tag searches
 * walk the active scene and then the persistent one, parents before children.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/core.h"
#include "platform/engine/log.h"
#include "platform/engine/object_storage.h"

namespace kb {

using internal::Core;

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene) {
  auto transform = std::make_unique<Transform>();
  transform->_gameObject = this;
  transform->_awoken = true;  // a Transform has no hooks of its own
  // The raw pointer is taken before ownership moves into the list. TakeLists must come before the
  // push, since the Transform has to be the first component.
  _transform = transform.get();
  internal::ObjectStorage::TakeLists(_components, transform->_children);  // a reserved copy's room
  _components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name) {
  return Core::NewObject(Engine::Current().activeScene(), std::move(name));
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("SetLayer: layer " + std::to_string(layer) + " of '" + _name + "' is outside 0..31");
    return;
  }
  // An unchanged layer returns here, so the watchers are not told of a move that never happened.
  if (_layer == layer) return;
  _layer = layer;
  // Physics sees a layer change as it sees a move.
  if (_transform->_watchers) MoveWatch::NoteAll(_transform->_watchers);
}

void GameObject::SetActive(bool active) {
  // Compares the object's own flag only. Under an inactive parent the flag can change while
  // activeInHierarchy stays false.
  if (_activeSelf == active) return;
  _activeSelf = active;
  Core::Activate(*this);
}

bool GameObject::isTemplate() const {
  return _scene && _scene->_isTemplateHolder;
}

Component& GameObject::AddComponent(const TypeInfo& type) {
  if (&type == &Transform::StaticType()) {
    Log::Error("AddComponent: '" + _name + "' already has its Transform");
    // The caller is owed a reference, so a refused request answers with the existing Transform.
    return *_transform;
  }
  // A pointer carries the result out of the block, which ends the offer before Activate is called
  // below.
  Component* made = nullptr;
  {
    // Only components added in play take what was set aside for them, never a loader's copies.
    const internal::ObjectStorage::Offer reserved(type);
    made = &Core::NewComponent(*this, type);
  }
  Component& added = *made;
  if (_activeInHierarchy && Core::IsLive(*this)) Core::Activate(*this);
  return added;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  // IsA also accepts derived types, so asking for a base type gives the first match in the order
  // of the list.
  for (auto& c : _components)
    if (c->Type().IsA(type)) return c.get();
  return nullptr;
}

void GameObject::VisitSubtree(bool includeInactive,
                              const std::function<void(const GameObject&)>& visit) const {
  // Checked for the starting object too: called on an inactive one without includeInactive, the
  // walk visits nothing.
  if (!includeInactive && !_activeInHierarchy) return;
  visit(*this);
  // Iterates the live child list, so visit must not add, remove or reorder children.
  for (Transform* child : _transform->children()) child->gameObject().VisitSubtree(includeInactive, visit);
}

namespace {

// Depth first in child order, skipping inactive subtrees; stops when visit returns true.
bool FindActive(GameObject& object, const std::function<bool(GameObject&)>& visit) {
  if (!object.activeInHierarchy()) return false;
  if (visit(object)) return true;
  for (Transform* child : object.transform().children())
    if (FindActive(child->gameObject(), visit)) return true;
  return false;
}

void SearchLoadedScenes(const std::function<bool(GameObject&)>& visit) {
  Engine& engine = Engine::Current();
  // The order decides which object FindWithTag returns when both scenes hold a match.
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (GameObject* root : scene->rootObjects())
      if (FindActive(*root, visit)) return;
}

}  // namespace

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  SearchLoadedScenes([&](GameObject& o) {
    if (o.CompareTag(tag)) found = &o;
    return found != nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> found;
  SearchLoadedScenes([&](GameObject& o) {
    if (o.CompareTag(tag)) found.push_back(&o);
    // Never stops the walk, so every active match is collected, in search order.
    return false;
  });
  return found;
}

}  // namespace kb
