#include "physics_fixture.h"

#include <fstream>
#include <random>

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
  records.push_back({kind, t.otherObject, t.other, {}, {}, {}, PhysicsWorld::Current().stepCount()});
}

namespace {

std::filesystem::path FreshFolder(const std::string& what) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("kb_physics_" + what + "_" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

void PhysicsFixture::SetUp() {
  dataDir = FreshFolder("data");
  Start(KB_ASSETS_DIR);
}

void PhysicsFixture::TearDown() {
  Stop();
  std::filesystem::remove_all(dataDir);
  if (!ownAssets.empty()) std::filesystem::remove_all(ownAssets);
}

void PhysicsFixture::Start(const std::filesystem::path& assets) {
  EngineOptions options;
  options.assetsRoot = assets;
  options.dataDir = dataDir;
  options.seed = 1;
  engine = std::make_unique<Engine>(options);
  ASSERT_TRUE(engine->settingsError().ok()) << engine->settingsError().error;
}

void PhysicsFixture::Stop() {
  engine.reset();
}

void PhysicsFixture::RestartWithAssets(const std::map<std::string, std::string>& files) {
  Stop();
  if (!ownAssets.empty()) std::filesystem::remove_all(ownAssets);
  ownAssets = FreshFolder("assets");
  for (const auto& [path, text] : files) {
    std::filesystem::create_directories((ownAssets / path).parent_path());
    std::ofstream(ownAssets / path) << text;
  }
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
