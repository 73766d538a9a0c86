#include "app/replay/state_hash.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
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
    Add(static_cast<uint64_t>(text.size()));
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
  void Section(const char*) {}  // only the tracer marks them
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

// The same state as text, one line per object (its name first) and one per section: two runs'
// traces part at the first value that differs. Floats are written with enough digits to tell
// any two apart.
class Tracer {
 public:
  explicit Tracer(std::string& out) : _out(out) {}
  void Add(bool value) { Write(" %d", value ? 1 : 0); }
  void Add(int value) { Write(" %d", value); }
  void Add(uint64_t value) { Write(" %llu", static_cast<unsigned long long>(value)); }
  void Add(float value) { Write(" %.9g", double{value}); }
  void Add(double value) { Write(" %.17g", value); }
  template <class Enum>
  requires std::is_enum_v<Enum>
  void Add(Enum value) { Add(static_cast<int>(value)); }
  void Add(const std::string& text) {
    _out += '\n';
    _out += text;
  }
  void Add(Vector3 v) { Write(" (%.9g %.9g %.9g)", double{v.x}, double{v.y}, double{v.z}); }
  void Add(Quaternion q) {
    Write(" (%.9g %.9g %.9g %.9g)", double{q.x}, double{q.y}, double{q.z}, double{q.w});
  }
  void Section(const char* name) {
    _out += "\n[";
    _out += name;
    _out += ']';
  }

 private:
  template <class... Values>
  void Write(const char* format, Values... values) {
    char text[160];
    const int n = std::snprintf(text, sizeof text, format, values...);
    if (n > 0) _out.append(text, std::min(static_cast<size_t>(n), sizeof text - 1));
  }

  std::string& _out;
};

template <class Sink>
void AddObject(Sink& h, const GameObject& object) {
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

// Counts go in as 64 bits in every build (size_t is 32 bits in the browser's), so the same state
// hashes alike in both.
template <class Sink>
void AddScene(Sink& h, const Scene& scene) {
  h.Add(static_cast<uint64_t>(scene.rootObjects().size()));
  for (const GameObject* root : scene.rootObjects()) AddObject(h, *root);
}

template <class Sink>
void AddGameState(Sink& h, Engine& engine) {
  h.Section("scene");
  AddScene(h, engine.activeScene());
  h.Section("kept across loads");
  AddScene(h, engine.persistentScene());
  h.Section("level, cash, clock");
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
}

}  // namespace

uint64_t HashGameState(Engine& engine) {
  Hasher h;
  AddGameState(h, engine);
  return h.Digest();
}

void TraceGameState(Engine& engine, uint64_t frame, std::string& out) {
  out += "frame " + std::to_string(frame);
  Tracer tracer(out);
  AddGameState(tracer, engine);
  out += '\n';
}

}  // namespace kb::app
