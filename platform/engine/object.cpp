/*
 * Gives engine objects their identity and controls how they go away. Construction pairs each
 * object with a life record that can outlast it, and destruction marks that record dead, so a
 * handle sees the loss without touching freed memory. Destroy queues a request, while
 * DestroyImmediate acts on the spot; both first refuse null, Transforms and data assets.
 */
#include "platform/engine/object.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/core.h"
#include "platform/engine/engine_internals.h"
#include "platform/engine/log.h"
#include "platform/engine/object_storage.h"

namespace kb {

namespace {
std::atomic<uint64_t> nextInstanceId{1};
}  // namespace

// TakeLife compares this address with the block just handed out by operator new, so a reserved
// record goes only to the object built in that block.
Object::Object() : _life(internal::ObjectStorage::TakeLife(this)), _instanceId(nextInstanceId++) {
  _life->object = this;
}

void* Object::operator new(std::size_t bytes) {
  return internal::ObjectStorage::Take(bytes);
}

void Object::operator delete(void* block) noexcept {
  internal::ObjectStorage::Give(block);
}

Object::~Object() {
  MarkDead();
}

void Object::MarkDead() {
  _life->alive = false;
  _life->object = nullptr;
}

void FailDeadRef() {
  Fail("a missing or destroyed Ref was dereferenced");
}

namespace {

// Only objects of a scene can be destroyed; say why not otherwise (false).
bool Destroyable(Object& object) {
  if (dynamic_cast<Transform*>(&object)) {
    Log::Error("Destroy: the Transform of '" + static_cast<Transform&>(object).name() +
               "' goes only with its GameObject");
    return false;
  }
  if (dynamic_cast<DataAsset*>(&object)) {
    Log::Error("Destroy: data assets are shared and live for the whole run");
    return false;
  }
  return true;
}

}  // namespace

void Object::Destroy(Object* object, float delaySeconds) {
  if (!object || !Destroyable(*object)) return;
  Engine::Internals& state = internal::Core::State();
  // A delayed request does not set the flag here.
  if (delaySeconds <= 0.0f) object->_destroyPending = true;
  // At time 10, a delay of 2 is due at 12; a negative delay counts as 0.
  state.destroyQueue.push_back({object->life(), state.engine.clock().time + std::max(0.0f, delaySeconds)});
}

void Object::DestroyImmediate(Object* object) {
  if (!object || !Destroyable(*object)) return;
  internal::Core::DestroyNow(*object);
}

void Object::DontDestroyOnLoad(GameObject& object) {
  Engine& engine = Engine::Current();
  if (object.transform().parent()) {
    Log::Warning("DontDestroyOnLoad works on root objects only; '" + object.name() + "' has a parent");
    return;
  }
  if (object.isTemplate() || object.scene() == &engine.persistentScene()) return;
  internal::MoveRootToScene(object, engine.persistentScene());
}

}  // namespace kb
