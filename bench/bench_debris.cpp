// What a level's debris costs once it has come to rest: 10 dead ragdolls (seven jointed limbs
// each), 20 broken pieces and the course's platforms, one physics step with resting bodies
// asleep against the same step with every body kept awake. Both worlds settle for ten seconds
// first; the awake bodies then lie still too, so the difference is the cost of simulating them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/physics/physics_world.h"
#include "run_folder.h"

namespace {

constexpr float kStep = 0.01f;
// With kStep this gives 1000 × 0.01 = 10 seconds of simulated time, so changing either constant
// also changes how long the debris has to settle.
constexpr int kSettleSteps = 1000;
constexpr int kRagdolls = 10;
constexpr int kPieces = 20;
constexpr int kPlatforms = 8;

// Mass follows from volume at a density of 400, so the limbs keep believable proportions: the
// chest is 0.45 × 0.5 × 0.25 × 400 = 22.5 and an arm about 2.3.
kb::Rigidbody& Limb(const std::string& name, kb::Vector3 at, kb::Vector3 size) {
  kb::GameObject& go = kb::GameObject::Create(name);
  go.transform().SetPosition(at);
  go.AddComponent<kb::BoxCollider>().SetSize(size);
  kb::Rigidbody& rb = go.AddComponent<kb::Rigidbody>();
  rb.SetMass(size.x * size.y * size.z * 400.0f);
  return rb;
}

// The joint component sits on the child, and the anchor is an offset from the child's centre. The
// reference is returned so that the caller can set the axis or limits that differ by joint type.
template <class J>
J& Join(kb::Rigidbody& child, kb::Rigidbody& parent, kb::Vector3 anchor) {
  J& joint = child.gameObject().AddComponent<J>();
  joint.connectedBody = parent;
  joint.anchor = anchor;
  return joint;
}

// Pelvis, chest, head, two arms, two legs: a body that falls as one.
void Ragdoll(kb::Vector3 at) {
  kb::Rigidbody& pelvis = Limb("Pelvis", at + kb::Vector3{0, 1.0f, 0}, {0.4f, 0.25f, 0.25f});
  kb::Rigidbody& chest = Limb("Chest", at + kb::Vector3{0, 1.4f, 0}, {0.45f, 0.5f, 0.25f});
  kb::Rigidbody& head = Limb("Head", at + kb::Vector3{0, 1.85f, 0}, {0.25f, 0.25f, 0.25f});
  // The chest's centre is at 1.4, so the anchor lies at 1.15, its lower face, just above the
  // pelvis's top at 1.125.
  Join<kb::ConeTwistJoint>(chest, pelvis, {0, -0.25f, 0}).axis = {0, 1, 0};
  Join<kb::ConeTwistJoint>(head, chest, {0, -0.15f, 0}).axis = {0, 1, 0};
  for (float side : {-1.0f, 1.0f}) {
    // Multiplying by side mirrors the limb. For side = 1 the arm's centre is at x = 0.45 and its
    // anchor at 0.45 - 0.2 = 0.25, the inner end, next to the chest's side at 0.225.
    kb::Rigidbody& arm = Limb("Arm", at + kb::Vector3{side * 0.45f, 1.4f, 0}, {0.4f, 0.12f, 0.12f});
    Join<kb::ConeTwistJoint>(arm, chest, {-side * 0.2f, 0, 0});
    kb::Rigidbody& leg = Limb("Leg", at + kb::Vector3{side * 0.12f, 0.45f, 0}, {0.15f, 0.8f, 0.15f});
    auto& hip = Join<kb::HingeJoint>(leg, pelvis, {0, 0.42f, 0});
    hip.useLimits = true;
    hip.minAngle = -60;
    hip.maxAngle = 60;
  }
  pelvis.AddForce({0, 0, 40}, kb::ForceMode::Impulse);  // shot: it goes over backwards
}

std::vector<kb::Vector3> CubeCorners(float half) {
  std::vector<kb::Vector3> corners;
  // The three low bits of i pick the sign of x, y and z, which yields each corner once: i = 5
  // (binary 101) with half = 0.2 gives (0.2, -0.2, 0.2).
  for (int i = 0; i < 8; ++i)
    corners.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  return corners;
}

// Building the scene also settles it, so a constructed scene is ready to be timed. The engine has
// to exist before the world is looked up and objects are created; world is a plain pointer that
// this struct does not delete.
struct DebrisScene {
  kb::Engine engine;
  kb::PhysicsWorld* world = nullptr;

  DebrisScene(bool sleeping, const std::filesystem::path& dataDir)
      : engine({.dataDir = dataDir, .seed = 1u}) {
    world = &kb::PhysicsWorld::Of(engine);
    world->SetSleepingAllowed(sleeping);
    for (int i = 0; i < kPlatforms; ++i) {
      kb::GameObject& platform = kb::GameObject::Create("Platform");
      platform.SetLayer(7);
      // Platforms 16 long at a spacing of 16 meet end to end from z = -8 to 120, with their tops
      // at y = 0. Ragdolls (z up to 90) and pieces (z up to 100) therefore all start above a
      // platform.
      platform.transform().SetPosition({0, -0.5f, 16.0f * static_cast<float>(i)});
      platform.AddComponent<kb::BoxCollider>().SetSize({6, 1, 16});
    }
    for (int i = 0; i < kRagdolls; ++i)
      Ragdoll({static_cast<float>(i % 3) - 1.0f, 0, 10.0f * static_cast<float>(i)});
    for (int i = 0; i < kPieces; ++i) {
      kb::GameObject& piece = kb::GameObject::Create("Piece");
      piece.transform().SetPosition(
          {static_cast<float>(i % 4) - 1.5f, 1.0f, 5.0f + 5.0f * static_cast<float>(i)});
      piece.AddComponent<kb::MeshCollider>().SetVertices(CubeCorners(0.2f));
      kb::Rigidbody& rb = piece.AddComponent<kb::Rigidbody>();
      rb.SetMass(5);
      // Sideways speed cycles through -0.6, -0.3, 0, 0.3 and 0.6, so the pieces scatter the same
      // way in both runs.
      rb.SetVelocity({0.3f * static_cast<float>(i % 5) - 0.6f, 2, 1});
    }
    for (int i = 0; i < kSettleSteps; ++i) Step();
  }
  // Steps physics directly instead of running an engine frame, which keeps other per-frame work
  // out of the timing.
  void Step() { world->PhysicsStep(kStep); }
};

struct Result {
  double us = 0;
  int awake = 0, bodies = 0;
};
// Filled by DebrisStep and read by main after the runs. The library may call the benchmark several
// times while choosing an iteration count; each call overwrites its slot, so the last one stands.
Result g_results[2];  // [0] asleep, [1] awake

void DebrisStep(benchmark::State& state) {
  // Static, so repeated calls share one folder that lasts until the program exits.
  static const kb::bench::RunFolder folder("kb-bench-debris");
  const bool sleeping = state.range(0) == 1;
  DebrisScene scene(sleeping, folder.path());
  using Clock = std::chrono::steady_clock;
  // Summed by hand because main prints its own table and needs the time per step outside the
  // library's report.
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.Step();
    total += Clock::now() - t0;
  }
  Result& r = g_results[sleeping ? 0 : 1];
  r.us = std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
  r.awake = scene.world->awakeBodyCount();
  r.bodies = scene.world->bodyCount();
  state.counters["step_us"] = r.us;
  state.counters["awake_bodies"] = r.awake;
}

BENCHMARK(DebrisStep)->ArgName("sleeping")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-22s %10s %14s\n", "debris at rest", "step (us)", "awake bodies");
  std::printf("%-22s %10.1f %8d of %d\n", "resting bodies asleep", g_results[0].us, g_results[0].awake,
              g_results[0].bodies);
  std::printf("%-22s %10.1f %8d of %d\n", "everything awake", g_results[1].us, g_results[1].awake,
              g_results[1].bodies);
  // If a filter skipped the sleeping run, its time is still 0 and the ratio is left out rather
  // than divided by zero.
  if (g_results[0].us > 0) std::printf("awake / asleep: %.1f x\n", g_results[1].us / g_results[0].us);
  benchmark::Shutdown();
  return 0;
}
