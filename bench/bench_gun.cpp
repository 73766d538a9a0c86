// Steady automatic fire on the shipped scene: bullets in flight striking a wall, muzzle flashes
// and impact marks cycling through their pools. Once the pools have filled, a frame should
// allocate nothing; the count per frame and per shot is printed (goal 0), for the whole scene and,
// with gunAlone:1, with the subsystems that are not the gun's taken out of it.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/counting_allocator.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "gun/BulletSystem.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "ui/HapticsManager.h"

using kb::bench::allocations;

namespace {

namespace fs = std::filesystem;

// A data folder of the run's own, gone when the run ends.
struct ScratchFolder {
  fs::path path =
      fs::temp_directory_path() /
      ("kickback-bench-gun-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A gun that fires ten shots a second without moving, at a wall that takes marks.
void TuneTemplate(kb::Engine& engine) {
  kb::GameObject* gunTemplate = engine.assets().LoadTemplate("templates/gun/Gun.json", nullptr);
  auto& gun = *gunTemplate->GetComponent<GunController>();
  gun.fireType = FireType::Auto;
  gun.fireRate = 10;
  gun.backForce = 0;
  gun.maxUpSupport = 0;
  gun.fireVerticalForce = {0, 0};
  gun.torque = 0;
  gun.gravitationalPull = 0;
  auto& bullets = *gunTemplate->GetComponent<BulletSystem>();
  bullets.muzzleVisibilityTime = 0.15f;
  bullets.bulletMarkVisibilityTime = 0.4f;
}

// The subsystems of the scene that are not the gun's, for the run that measures the gun alone.
void RemoveOtherSubsystems(kb::Engine& engine) {
  for (kb::Scene* scene : {&engine.activeScene(), &engine.persistentScene()}) {
    const std::vector<kb::GameObject*> roots = scene->rootObjects();
    for (kb::GameObject* root : roots) {
      const std::string& name = root->name();
      if (name == "AdsManager" || name == "HapticsManager" || name == "Diagnostics")
        kb::Object::DestroyImmediate(*root);
    }
  }
}

// range(0): 1 measures the gun alone (the ad controller, the vibration front-end and the
// diagnostics taken out of the scene), 0 the whole shipped scene.
void BM_SteadyFire(benchmark::State& state) {
  kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
  {
    ScratchFolder data;
    kb::EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = data.path;
    options.seed = 1;
    kb::Engine engine(options);
    TuneTemplate(engine);
    if (!engine.LoadSceneNow(0).ok()) {
      state.SkipWithError("the shipped scene did not load");
      return;
    }
    engine.Frame(1.0f / 60.0f);
    if (state.range(0) == 1) RemoveOtherSubsystems(engine);
    LevelManager::instance->StartLevelPlay();
    GameManager::Instance->StartGameplay();
    // Barrel along the course at a wall 6 m ahead.
    kb::Transform& body = *GunController::instance->gunTr;
    body.SetPositionAndRotation({0, 3, 0}, kb::Quaternion::identity());
    kb::GameObject& wall = kb::GameObject::Create("Wall");
    wall.transform().SetPosition({0, 3, 6});
    wall.AddComponent<kb::BoxCollider>().SetSize({4, 4, 0.5f});
    kb::Input::PointerDown(0, {540, 960});  // held from now on
    for (int i = 0; i < 600; ++i) {
      engine.Frame(1.0f / 60.0f);
      HapticsManager::ClearRequests();  // the stand-in's record of requests would grow
    }
    const long shotsBefore = GunController::ShotsFiredSinceLaunch();
    const long before = allocations.load();
    for (auto _ : state) {
      engine.Frame(1.0f / 60.0f);
      HapticsManager::ClearRequests();
    }
    const double frames = static_cast<double>(state.iterations());
    const double allocs = static_cast<double>(allocations.load() - before);
    const double shots = static_cast<double>(GunController::ShotsFiredSinceLaunch() - shotsBefore);
    state.counters["allocs/frame"] = allocs / frames;
    state.counters["allocs/shot"] = shots > 0 ? allocs / shots : 0;
    state.counters["shots/frame"] = shots / frames;
    state.counters["spare bullets"] = static_cast<double>(BulletSystem::instance->spareBullets().size());
    state.counters["spare marks"] = static_cast<double>(BulletSystem::instance->spareImpactMarks().size());
    engine.Shutdown();
  }
  kb::Log::ResetSink();
}
BENCHMARK(BM_SteadyFire)->ArgName("gunAlone")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
