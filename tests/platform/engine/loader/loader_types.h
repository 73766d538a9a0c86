#pragma once
// Small component and data-asset types the loader tests author files for.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace kb::loadertest {

enum class Mode { Single = 0, Burst = 1, Auto = 7 };
const EnumInfo& DescribeEnum(Mode);

struct Span {
  float min = 0;
  float max = 0;
  Ref<GameObject> marker;
  std::vector<int> steps;
};
const StructInfo& DescribeStruct(const Span*);

class Target;

class Catalog_SO : public DataAsset {
  KB_COMPONENT(Catalog_SO)
 public:
  std::vector<std::string> names;
  int count = 0;
  Ref<GameObject> blockPfb;
};

class OtherData_SO : public DataAsset {
  KB_COMPONENT(OtherData_SO)
 public:
  int value = 0;
};

// Every field kind the loader reads, with defaults that differ from anything authored.
class Probe : public Component {
  KB_COMPONENT(Probe)
 public:
  bool flag = false;
  int count = -1;
  uint8_t burst = 9;
  float speed = -1;
  std::string label = "default";
  Vector2 size{-1, -1};
  Vector3 offset{-1, -1, -1};
  Quaternion turn;
  Color tint{0.5f, 0.5f, 0.5f, 0.5f};
  Color tintAlpha;
  LayerMask mask;
  Mode mode = Mode::Single;
  Span span;
  std::vector<int> numbers;
  std::vector<Span> spans;
  std::vector<Ref<GameObject>> objects;
  Ref<GameObject> other;
  Ref<GameObject> pfb;
  Ref<Target> target;
  Ref<Target> targetOnObject;
  Ref<Target> targetInTemplate;
  Ref<Catalog_SO> catalog;
  EventList onHit;
  int untouched = 42;
};

// Receives event calls and counts its hooks.
class Target : public Component {
  KB_COMPONENT(Target)
 public:
  int hits = 0;
  int score = 0;
  float volume = 0;
  std::string said;
  bool toggled = false;
  Object* received = nullptr;
  Ref<Target> partner;
  Ref<GameObject> outside;
  Ref<Catalog_SO> catalog;

  void Hit() { ++hits; }
  void AddScore(int points) { score += points; }
  void SetVolume(float v) { volume = v; }
  void Say(std::string text) { said = text; }
  void Toggle(bool on) { toggled = on; }
  void Receive(GameObject* object) { received = object; }

  static int awakes;
  static int starts;
  static int updates;
  static int startsSeenByAwake;  // Start calls that had happened when the last Awake ran

 protected:
  void Awake() override;
  void Start() override { ++starts; }
  void Update() override { ++updates; }
};

// A second type with an operation of the same name, for object targets.
class Relay : public Component {
  KB_COMPONENT(Relay)
 public:
  int relayed = 0;
  void Pass() { ++relayed; }
};

}  // namespace kb::loadertest
