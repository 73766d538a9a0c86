#pragma once
// A headless engine on the repository's assets (or a settings file of the test's own), with
// helpers to build bodies and colliders, and a component that records the contact hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/physics/physics_world.h"
#include "support/temp_dir.h"

namespace kb::testing {

struct HookRecord {
  enum Kind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit } kind;
  Ref<GameObject> other;  // Collision::gameObject, or TriggerContact::otherObject
  Ref<Collider> otherCollider;
  Ref<Collider> thisCollider;  // collisions only
  Ref<Rigidbody> otherBody;    // collisions only
  std::vector<ContactPoint> contacts;
  uint64_t step = 0;
};

// Records every collision and trigger hook of its object, in order.
class ContactRecorder final : public Component {
  KB_COMPONENT(ContactRecorder)

 public:
  std::vector<HookRecord> records;
  int Count(HookRecord::Kind kind) const;

 protected:
  void OnCollisionEnter(const Collision& c) override { Add(HookRecord::CollisionEnter, c); }
  void OnCollisionExit(const Collision& c) override { Add(HookRecord::CollisionExit, c); }
  void OnTriggerEnter(const TriggerContact& t) override { Add(HookRecord::TriggerEnter, t); }
  void OnTriggerExit(const TriggerContact& t) override { Add(HookRecord::TriggerExit, t); }

 private:
  void Add(HookRecord::Kind kind, const Collision& c);
  void Add(HookRecord::Kind kind, const TriggerContact& t);
};

// Names parameterised cases after their `name` member.
struct ByName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& p) const {
    return p.param.name;
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the engine on an assets folder of the test's own: these files (path -> text).
  void RestartWithAssets(const std::map<std::string, std::string>& files);
  void RestartWithSettings(const std::string& projectJson) {
    RestartWithAssets({{"settings/project.json", projectJson}});
  }
  // A fresh engine on the repository's assets: nothing of the last run is left.
  void Restart();

  float step() const { return Time::fixedDeltaTime(); }
  // Frames of exactly one fixed step each.
  void Steps(int n);
  PhysicsWorld& world() { return PhysicsWorld::Of(*engine); }

  GameObject& Object(const std::string& name, Vector3 position, GameObject* parent = nullptr);
  BoxCollider& AddBox(GameObject& go, Vector3 size, Vector3 center = {});
  // A static box whose top face is at y = 0.
  GameObject& Ground(int layer = 0);
  // A dynamic box of unit size.
  Rigidbody& DynamicBox(const std::string& name, Vector3 position, float mass = 1.0f);
  ContactRecorder& Record(GameObject& go) { return go.AddComponent<ContactRecorder>(); }

  std::filesystem::path dataDir, ownAssets;
  std::unique_ptr<Engine> engine;

 private:
  void Start(const std::filesystem::path& assets);
  void Stop();

  std::unique_ptr<kb::test::TempDir> _dataFolder, _assetsFolder;
};

}  // namespace kb::testing
