#include "app/replay/state_hash.h"

#include <xxhash.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "ui/UIManager.h"

namespace kb::app {
namespace {

// The state's bytes go through a buffer of its own to XXH3 in large pieces: one call per value
// was most of the hash's time. Streamed in pieces of any size, XXH3 gives the same digest.
class Hasher {
 public:
  Hasher() : _state(XXH3_createState()) { XXH3_64bits_reset(_state); }
  ~Hasher() { XXH3_freeState(_state); }
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  template <class T>
  requires std::is_trivially_copyable_v<T>
  void Add(const T& value) { Bytes(&value, sizeof value); }
  void Add(const std::string& text) {
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  void Add(Vector3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(Quaternion q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
  }
  uint64_t Digest() {
    Flush();
    return XXH3_64bits_digest(_state);
  }

 private:
  void Bytes(const void* data, size_t size) {
    if (_used + size > sizeof _buffer) {
      Flush();
      if (size > sizeof _buffer) {
        XXH3_64bits_update(_state, data, size);
        return;
      }
    }
    std::memcpy(_buffer + _used, data, size);
    _used += size;
  }
  void Flush() {
    if (_used) XXH3_64bits_update(_state, _buffer, _used);
    _used = 0;
  }

  XXH3_state_t* _state;
  unsigned char _buffer[4096];
  size_t _used = 0;
};

void AddObject(Hasher& h, const GameObject& object) {
  h.Add(object.name());
  h.Add(object.activeSelf());
  h.Add(object.layer());
  const Transform& t = object.transform();
  h.Add(t.localPosition());
  h.Add(t.localRotation());
  h.Add(t.localScale());
  if (const Rigidbody* body = object.GetComponent<Rigidbody>()) {
    h.Add(body->velocity());
    h.Add(body->angularVelocity());
  }
  h.Add(t.childCount());
  for (const Transform* child : t.children()) AddObject(h, child->gameObject());
}

void AddScene(Hasher& h, const Scene& scene) {
  h.Add(scene.rootObjects().size());
  for (const GameObject* root : scene.rootObjects()) AddObject(h, *root);
}

}  // namespace

uint64_t HashGameState(Engine& engine) {
  Hasher h;
  AddScene(h, engine.activeScene());
  AddScene(h, engine.persistentScene());
  const bool hasLevel = static_cast<bool>(LevelManager::instance);
  h.Add(hasLevel);
  if (hasLevel) {
    h.Add(LevelManager::instance->currentLevelState);
    h.Add(LevelManager::instance->currentLevelPrefab());
  }
  h.Add(UIManager::Instance ? UIManager::Instance->cashPerLevel : -1);
  h.Add(AddOns::Prefs::UserLev());
  h.Add(AddOns::Prefs::UserCash());
  h.Add(engine.clock().time);
  h.Add(engine.clock().timeScale);
  return h.Digest();
}

}  // namespace kb::app
