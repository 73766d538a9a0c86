// Destroying objects and components: now, at the end of the frame, or with a whole scene.
#include <algorithm>

#include "platform/engine/core.h"
#include "platform/engine/engine_internals.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace kb::internal {

namespace {

void CollectObjects(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (Transform* child : object.transform().children()) CollectObjects(child->gameObject(), out);
}

}  // namespace

void Core::DestroyNow(Object& object) {
  if (auto* go = dynamic_cast<GameObject*>(&object)) {
    DestroyObjectNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    DestroyComponentNow(*c);
  }
}

// OnDisable for the whole subtree, then OnDestroy, then the systems hear of each object, and
// only then does anything go. Hooks may destroy more: a dying object is skipped, a dying
// object's component goes with the object, and a hook that destroys an ancestor at once takes
// this tree with it (so nothing here is touched again). What hooks put under a dying object
// goes with hooks of its own.
void Core::DestroyObjectNow(GameObject& object) {
  if (object._dying) return;
  const std::shared_ptr<ObjectLife> life = object.life();
  std::vector<GameObject*> objects;
  CollectObjects(object, objects);
  std::vector<HeldComponent> components;
  for (GameObject* o : objects) {
    o->_dying = true;
    for (auto& c : o->_components)
      if (c.get() != o->_transform) components.push_back({c->life(), c.get()});
  }
  for (HeldComponent& h : components) {
    if (!h.life->alive) continue;
    SyncEnabled(*h.component);
    if (!h.life->alive) continue;
    if (h.component->_routineCount) StopRoutines(*h.component);
    if (h.component->_scheduledCount) CancelCalls(*h.component, {}, true);
  }
  for (HeldComponent& h : components)
    if (h.life->alive) {
      h.component->_dying = true;
      CallOnDestroy(*h.component);
    }
  if (!life->alive) return;
  DestroyNewcomers(object);
  if (!life->alive) return;
  objects.clear();
  CollectObjects(object, objects);
  Engine::Internals& state = State();
  for (GameObject* o : objects) WalkSystems(state, [&](EngineSystem& s) { s.ObjectDestroying(*o); });
  RemoveFromParentOrScene(object);
  DeleteTree(object);
}

// The topmost objects below a dying tree that are not dying themselves.
void Core::CollectNewcomers(GameObject& object, std::vector<std::shared_ptr<ObjectLife>>& out) {
  for (Transform* child : object._transform->_children) {
    GameObject& o = child->gameObject();
    if (o._dying)
      CollectNewcomers(o, out);
    else
      out.push_back(o.life());
  }
}

// Objects that hooks placed under a dying tree after it was gathered.
void Core::DestroyNewcomers(GameObject& dying) {
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<std::shared_ptr<ObjectLife>> newcomers;
    CollectNewcomers(dying, newcomers);
    if (newcomers.empty()) return;
    for (auto& life : newcomers)
      if (life->alive) DestroyObjectNow(static_cast<GameObject&>(*life->object));
  }
}

void Core::DestroyComponentNow(Component& c) {
  if (&c == c._gameObject->_transform) {
    Log::Error("Destroy: the Transform of '" + c.name() + "' goes only with its GameObject");
    return;
  }
  if (c._dying || c._gameObject->_dying) return;
  std::shared_ptr<ObjectLife> life = c.life();
  c._dying = true;
  SyncEnabled(c);
  if (!life->alive) return;
  if (c._routineCount) StopRoutines(c);
  if (c._scheduledCount) CancelCalls(c, {}, true);
  CallOnDestroy(c);
  if (!life->alive) return;
  ReleaseComponent(c);
  auto& list = c._gameObject->_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it == list.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  list.erase(it);
  owned->MarkDead();
  Retire(State(), std::move(owned));
}

void Core::ReleaseComponent(Component& c) {
  c._dying = true;
  Engine::Internals& state = State();
  if (!c._awoken && state.dormant) --state.dormant;
  RemoveAwoken(state, c);
  if (c._routineCount) StopRoutines(c);
  if (c._scheduledCount) CancelCalls(c, {}, true);
}

// Children first; every reference to the tree reports "destroyed" from here on. Each object's
// storage is retired on its own, children before their parent.
void Core::DeleteTree(GameObject& root) {
  std::vector<Transform*> children = root._transform->_children;
  for (Transform* child : children) DeleteTree(child->gameObject());
  root._transform->_children.clear();
  root._dying = true;
  for (auto& c : root._components) {
    ReleaseComponent(*c);
    c->MarkDead();
  }
  root.MarkDead();
  Engine::Internals& state = State();
  auto owned = state.objects.find(&root);
  if (owned == state.objects.end()) return;
  std::unique_ptr<Object> storage = std::move(owned->second);
  state.objects.erase(owned);
  Retire(state, std::move(storage));
}

void Core::Retire(Engine::Internals& state, std::unique_ptr<Object> object) {
  if (state.freeingAtOnce > 0 || state.shutDown) {
    object.reset();
  } else {
    state.releaseQueue.Push(std::move(object));
  }
}

void Core::RunDestroyQueue(Engine::Internals& state) {
  // Hooks of what goes may ask for more to go; those go in this frame too, within reason.
  for (int pass = 0; pass < 16 && !state.destroyQueue.empty(); ++pass) {
    double now = state.engine.clock().time;
    std::vector<std::shared_ptr<ObjectLife>> due;
    std::erase_if(state.destroyQueue, [&](const Engine::Internals::PendingDestroy& p) {
      if (p.life->alive && p.due > now) return false;
      if (p.life->alive) due.push_back(p.life);
      return true;
    });
    if (due.empty()) break;
    for (auto& life : due)
      if (life->alive) DestroyNow(*life->object);
  }
}

void Core::DestroyScene(Scene& scene) {
  const FreeingAtOnce atOnce(State());
  // OnDestroy hooks may create objects in the scene being cleared; they go too.
  for (int pass = 0; pass < 8 && !scene.rootObjects().empty(); ++pass) {
    std::vector<std::shared_ptr<ObjectLife>> roots;
    for (GameObject* root : scene.rootObjects()) roots.push_back(root->life());
    for (auto& life : roots)
      if (life->alive) DestroyObjectNow(static_cast<GameObject&>(*life->object));
  }
  scene.CloseRootGaps();
  while (!scene._roots.empty()) {
    GameObject& root = *scene._roots.back();
    RemoveFromParentOrScene(root);
    DeleteTree(root);
  }
}

}  // namespace kb::internal
