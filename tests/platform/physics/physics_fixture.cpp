/*
 * Runs a real engine around each test and supplies the building blocks for scenes. SetUp makes a
 * data folder and starts the engine; the restart helpers stop it and start another on the same
 * data folder, so objects from before a restart must not be used after it. Steps drives the
 * frames, while ContactRecorder stores each contact hook with the step count at which it came.
 */
#include "physics_fixture.h"

namespace kb::testing {

KB_REGISTER(ContactRecorder, s) {}

int ContactRecorder::Count(HookRecord::Kind kind) const {
  int n = 0;
  for (const HookRecord& r : records) n += r.kind == kind;
  return n;
}

void ContactRecorder::Add(HookRecord::Kind kind, const Collision& c) {
  records.push_back({kind, c.gameObject, c.collider, c.thisCollider, c.rigidbody, c.contacts,
                     PhysicsWorld::Current().stepCount()});
}

void ContactRecorder::Add(HookRecord::Kind kind, const TriggerContact& t) {
  // A trigger has no own collider, body or contact points to record, so those fields stay empty.
  records.push_back({kind, t.otherObject, t.other, {}, {}, {}, PhysicsWorld::Current().stepCount()});
}

void PhysicsFixture::SetUp() {
  _dataFolder = std::make_unique<kb::test::TempDir>("kb-physics-data");
  dataDir = _dataFolder->path();
  Start(KB_ASSETS_DIR);
}

// The engine goes first: it may still write into the folders.
void PhysicsFixture::TearDown() {
  Stop();
  _assetsFolder.reset();
  _dataFolder.reset();
}

void PhysicsFixture::Start(const std::filesystem::path& assets) {
  EngineOptions options;
  options.assetsRoot = assets;
  options.dataDir = dataDir;
  // A fixed seed, so that runs compared with each other start alike.
  options.seed = 1;
  engine = std::make_unique<Engine>(options);
  // ASSERT leaves only this function, but a fatal failure during SetUp makes GoogleTest skip the
  // test body.
  ASSERT_TRUE(engine->settingsError().ok()) << engine->settingsError().error;
}

void PhysicsFixture::Stop() {
  engine.reset();
}

void PhysicsFixture::RestartWithAssets(const std::map<std::string, std::string>& files) {
  // Must precede the next line, which deletes any earlier assets folder.
  Stop();
  _assetsFolder = std::make_unique<kb::test::TempDir>("kb-physics-assets");
  ownAssets = _assetsFolder->path();
  for (const auto& [path, text] : files) kb::test::WriteFile(ownAssets / path, text);
  Start(ownAssets);
}

void PhysicsFixture::Restart() {
  Stop();
  Start(KB_ASSETS_DIR);
}

void PhysicsFixture::Steps(int n) {
  for (int i = 0; i < n; ++i) engine->Frame(step());
}

GameObject& PhysicsFixture::Object(const std::string& name, Vector3 position, GameObject* parent) {
  GameObject& go = GameObject::Create(name);
  if (parent) go.transform().SetParent(&parent->transform(), false);
  // Set after parenting, so the position given is the world position, whatever the parent's.
  go.transform().SetPosition(position);
  return go;
}

BoxCollider& PhysicsFixture::AddBox(GameObject& go, Vector3 size, Vector3 center) {
  auto& box = go.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetCenter(center);
  return box;
}

GameObject& PhysicsFixture::Ground(int layer) {
  GameObject& go = Object("Ground", {0, -0.5f, 0});
  go.SetLayer(layer);
  AddBox(go, {40, 1, 40});
  return go;
}

Rigidbody& PhysicsFixture::DynamicBox(const std::string& name, Vector3 position, float mass) {
  GameObject& go = Object(name, position);
  AddBox(go, Vector3::one());
  auto& rb = go.AddComponent<Rigidbody>();
  rb.SetMass(mass);
  return rb;
}

}  // namespace kb::testing
