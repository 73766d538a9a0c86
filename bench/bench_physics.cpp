// The cost of one physics step through our layer against the same bodies stepped in raw Bullet,
// for 10, 100 and 1,000 boxes resting on the ground. Our step includes the transform sync both
// ways and the contact diff; the raw step is Bullet's stepSimulation alone, on the same world
// settings (no sleeping, one step per call, static bounds not refreshed). Each iteration steps
// both worlds in turn, so a busy machine slows both alike; the ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"
#include "run_folder.h"

namespace {

constexpr float kStep = 0.01f;
constexpr int kSettleSteps = 300;
constexpr float kAngularDrag = 0.05f;  // the body default, so raw Bullet damps alike

const kb::bench::RunFolder& DataFolder() {
  static const kb::bench::RunFolder folder("kb-bench-physics");
  return folder;
}

// Boxes in a square grid, 1.5 m apart, dropped from just above the ground.
kb::Vector3 GridPlace(int i, int n) {
  int side = 1;
  while (side * side < n) ++side;
  return {1.5f * static_cast<float>(i % side), 0.6f, 1.5f * static_cast<float>(i / side)};
}

struct OurScene {
  kb::Engine engine;
  kb::PhysicsWorld* world = nullptr;

  OurScene(int n, const std::filesystem::path& dataDir) : engine({.dataDir = dataDir, .seed = 1u}) {
    kb::GameObject& ground = kb::GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<kb::BoxCollider>().SetSize({200, 1, 200});
    for (int i = 0; i < n; ++i) {
      kb::GameObject& go = kb::GameObject::Create("Box");
      go.transform().SetPosition(GridPlace(i, n));
      go.AddComponent<kb::BoxCollider>();
      go.AddComponent<kb::Rigidbody>().SetAngularDrag(kAngularDrag);
    }
    world = &kb::PhysicsWorld::Of(engine);
    world->SetSleepingAllowed(false);  // as the raw world below: the bodies stay awake
  }
  void Step() { world->PhysicsStep(kStep); }
};

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit RawScene(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&ground);
    for (int i = 0; i < n; ++i) {
      auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
      btVector3 inertia;
      shape->calculateLocalInertia(1.0f, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape.get(), inertia);
      auto body = std::make_unique<btRigidBody>(info);
      kb::Vector3 p = GridPlace(i, n);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      body->forceActivationState(DISABLE_DEACTIVATION);
      body->setDamping(0.0f, 1.0f - std::pow(1.0f - kAngularDrag * kStep, 1.0f / kStep));
      world.addRigidBody(body.get());
      shapes.push_back(std::move(shape));
      bodies.push_back(std::move(body));
    }
  }
  ~RawScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
  }
  void Step() { world.stepSimulation(kStep, 0, kStep); }
};

std::map<int, std::pair<double, double>> g_perStep;  // bodies -> (ours, raw) microseconds

void PhysicsStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  OurScene ours(n, DataFolder().path());
  RawScene raw(n);
  for (int i = 0; i < kSettleSteps; ++i) {
    ours.Step();
    raw.Step();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, rawTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours.Step();
    auto t1 = Clock::now();
    raw.Step();
    auto t2 = Clock::now();
    oursTime += t1 - t0;
    rawTime += t2 - t1;
  }
  const double steps = static_cast<double>(state.iterations());
  const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / steps;
  const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / steps;
  state.counters["ours_us"] = oursUs;
  state.counters["raw_us"] = rawUs;
  state.counters["ratio"] = oursUs / rawUs;
  g_perStep[n] = {oursUs, rawUs};
}

BENCHMARK(PhysicsStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A block of the course: a platform with a box collider on a child; with a crate on a body when
// `crate` is set.
kb::GameObject& MakeBlock(bool crate) {
  kb::GameObject& block = kb::GameObject::Create("Block");
  kb::GameObject& platform = kb::GameObject::Create("Platform");
  platform.transform().SetParent(&block.transform(), false);
  platform.AddComponent<kb::BoxCollider>().SetSize({4, 1, 8});
  if (crate) {
    kb::GameObject& box = kb::GameObject::Create("Crate");
    box.transform().SetParent(&block.transform(), false);
    box.transform().SetLocalPosition({0, 1, 0});
    box.AddComponent<kb::BoxCollider>();
    box.AddComponent<kb::Rigidbody>();
  }
  return block;
}

// A course far longer than any level: n copies of block templates (every fifth with a crate on
// a body), and the first step that brings them all into Bullet. Its cost should grow with n,
// not with n².
void FirstStepWithColliders(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int colliders = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      kb::Engine engine({.dataDir = DataFolder().path(), .seed = 1u});
      kb::GameObject& plain = MakeBlock(false);
      kb::GameObject& withCrate = MakeBlock(true);
      kb::PhysicsWorld& world = kb::PhysicsWorld::Of(engine);
      world.PhysicsStep(kStep);
      state.ResumeTiming();
      for (int i = 0; i < n; ++i) {
        kb::GameObject& copy = kb::Instantiate(i % 5 == 0 ? withCrate : plain);
        copy.transform().SetPosition({0, 0, 10.0f * static_cast<float>(i + 1)});
      }
      world.PhysicsStep(kStep);
      state.PauseTiming();
      colliders = world.colliderCount();
    }
    state.ResumeTiming();
  }
  state.counters["colliders"] = colliders;
}

BENCHMARK(FirstStepWithColliders)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Boxes at rest on the ground, 1.5 m apart (none touches another), stepped until every one sleeps.
struct RestingBoxes {
  kb::Engine engine;
  kb::PhysicsWorld* world = nullptr;
  std::vector<kb::GameObject*> boxes;

  RestingBoxes(int n, const std::filesystem::path& dataDir) : engine({.dataDir = dataDir, .seed = 1u}) {
    kb::GameObject& ground = kb::GameObject::Create("Ground");
    int side = 1;
    while (side * side < n) ++side;
    const float reach = 1.5f * static_cast<float>(side) + 2;
    ground.transform().SetPosition({reach / 2 - 1, -0.5f, reach / 2 - 1});
    ground.AddComponent<kb::BoxCollider>().SetSize({reach, 1, reach});
    for (int i = 0; i < n; ++i) {
      kb::GameObject& go = kb::GameObject::Create("Box");
      kb::Vector3 at = GridPlace(i, n);
      go.transform().SetPosition({at.x, 0.5f, at.z});
      go.AddComponent<kb::BoxCollider>();
      go.AddComponent<kb::Rigidbody>();
      boxes.push_back(&go);
    }
    world = &kb::PhysicsWorld::Of(engine);
    for (int i = 0; i < kSettleSteps; ++i) {
      world->PhysicsStep(kStep);
      if (world->awakeBodyCount() == 0) break;
    }
  }
};

using Micros = std::chrono::duration<double, std::micro>;

// The least of a few runs of `once` (microseconds): a busy machine adds time, never takes it away.
template <class Once>
double LeastOf(int runs, Once once) {
  double least = 1e300;
  for (int i = 0; i < runs; ++i) least = std::min(least, once());
  return least;
}

// Destroying n resting bodies and the step after it, for n = 1,000 and 10,000: removal should cost
// in proportion to what is removed, so ten times the bodies take about ten times as long.
void DestroyBodies(benchmark::State& state) {
  std::map<int, double> us;
  for (auto _ : state) {
    for (const int n : {1000, 10000}) {
      us[n] = LeastOf(3, [&] {
        RestingBoxes scene(n, DataFolder().path());
        const auto t0 = std::chrono::steady_clock::now();
        for (kb::GameObject* box : scene.boxes) kb::Object::DestroyImmediate(*box);
        scene.world->PhysicsStep(kStep);
        return Micros(std::chrono::steady_clock::now() - t0).count();
      });
    }
  }
  state.counters["destroy_1000_us"] = us[1000];
  state.counters["destroy_10000_us"] = us[10000];
  state.counters["ratio_10000_to_1000"] = us[10000] / us[1000];
}
BENCHMARK(DestroyBodies)->Unit(benchmark::kMillisecond)->Iterations(1);

// One step with every body asleep, 10,000 bodies against 1,000: a sleeping island should cost
// (next to) nothing, so the ratio stays near ten.
void AllAsleepStep(benchmark::State& state) {
  std::map<int, double> us;
  for (auto _ : state) {
    for (const int n : {1000, 10000}) {
      RestingBoxes scene(n, DataFolder().path());
      if (scene.world->awakeBodyCount() != 0) {
        state.SkipWithError("the boxes did not fall asleep");
        return;
      }
      constexpr int kSteps = 20;
      us[n] = LeastOf(5, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) scene.world->PhysicsStep(kStep);
        return Micros(std::chrono::steady_clock::now() - t0).count() / kSteps;
      });
    }
  }
  state.counters["step_1000_us"] = us[1000];
  state.counters["step_10000_us"] = us[10000];
  state.counters["ratio_10000_to_1000"] = us[10000] / us[1000];
}
BENCHMARK(AllAsleepStep)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 boxes at rest for 200 steps, then one is pushed: the step after it. A world at rest
// leaves its broad phase's re-sorting of the settled boxes owed, and that step takes it all; a
// world that walks every step (as Bullet does) spreads it over the steps after they settle.
void WakeAfterRest(benchmark::State& state) {
  std::map<bool, double> us;
  for (auto _ : state) {
    for (const bool skip : {true, false}) {
      us[skip] = LeastOf(3, [&] {
        RestingBoxes scene(10000, DataFolder().path());
        scene.world->impl().skipAtRest = skip;
        for (int i = 0; i < 200; ++i) scene.world->PhysicsStep(kStep);
        scene.boxes[5000]->GetComponent<kb::Rigidbody>()->AddForce({0, 2, 0}, kb::ForceMode::Impulse);
        const auto t0 = std::chrono::steady_clock::now();
        scene.world->PhysicsStep(kStep);
        return Micros(std::chrono::steady_clock::now() - t0).count();
      });
    }
  }
  state.counters["first_step_ms_at_rest_skipped"] = us[true] / 1000;
  state.counters["first_step_ms_every_step_walked"] = us[false] / 1000;
}
BENCHMARK(WakeAfterRest)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%8s %14s %14s %8s\n", "bodies", "ours (us)", "raw (us)", "ratio");
  for (const auto& [n, t] : g_perStep)
    std::printf("%8d %14.1f %14.1f %8.2f\n", n, t.first, t.second, t.first / t.second);
  std::printf("goal: ratio <= 1.25\n");
  benchmark::Shutdown();
  return 0;
}
