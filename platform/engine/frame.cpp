// One frame of the engine, in the order engine_core.h describes.
#include <algorithm>
#include <cmath>

#include "platform/engine/core.h"
#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb {

using internal::Core;

namespace {

// Enough for any sane step; stops a tiny fixed step from freezing the frame.
constexpr int kMaxFixedStepsPerFrame = 1000;

}  // namespace

void Engine::Frame(float realDeltaSeconds) {
  Internals& state = *_internals;
  if (state.shutDown) return;
  Clock& c = _clock;
  float real = std::isfinite(realDeltaSeconds) ? std::max(0.0f, realDeltaSeconds) : 0.0f;
  ++c.frameCount;
  c.unscaledDeltaTime = real;
  c.realtime += real;
  c.deltaTime = std::min(real, c.maximumDeltaTime) * c.timeScale;
  c.time += c.deltaTime;

  // A step is taken when the accumulator holds one, give or take float rounding.
  c.accumulator += c.deltaTime;
  for (int steps = 0; steps < kMaxFixedStepsPerFrame && c.fixedDeltaTime > 0.0f &&
                      c.accumulator >= c.fixedDeltaTime * (1.0f - 1e-4f);
       ++steps) {
    const float step = c.fixedDeltaTime;
    c.accumulator -= step;
    c.fixedTime += step;
    c.inFixedStep = true;
    Core::FixedUpdatePhase(state);
    Core::WalkSystems(state, [step](EngineSystem& s) { s.PhysicsStep(step); });
    c.inFixedStep = false;
  }
  if (c.accumulator < 0.0f) c.accumulator = 0.0f;

  Core::WalkSystems(state, [](EngineSystem& s) { s.InputSnapshot(); });
  Core::StartPhase(state);
  Core::UpdatePhase(state);
  Core::LateUpdatePhase(state);

  MainThread::Drain();
  Core::RunRealTimers(state);
  Core::RunDueCalls(state);
  Core::RunDueRoutines(state);
  const float dt = c.deltaTime;
  Core::WalkSystems(state, [dt](EngineSystem& s) { s.LateFrame(dt); });

  Core::WalkSystems(state, [](EngineSystem& s) { s.Render(); });
  Core::RunDestroyQueue(state);
  // Without a collector pacing the releases, nothing destroyed outlives its frame.
  if (state.pacedCollectors == 0 && !state.releaseQueue.empty())
    state.collectionStats.releasedAtFrameEnd += state.releaseQueue.ReleaseAll();
  Core::CloseHoles(state);
  if (state.pendingSceneLoad) {
    int index = *state.pendingSceneLoad;
    state.pendingSceneLoad.reset();
    _lastLoadResult = LoadSceneNow(index);
  }
}

namespace internal {

void Core::RunRealTimers(Engine::Internals& state) {
  if (state.realTimers.empty()) return;
  const double now = state.engine.clock().realtime;
  // Taken out while the due calls run: one of them may add timers of its own.
  std::vector<std::function<void()>> due = std::move(state.dueRealTimers);
  due.clear();
  std::erase_if(state.realTimers, [&](Engine::Internals::RealTimer& t) {
    if (t.due > now) return false;
    due.push_back(std::move(t.fn));
    return true;
  });
  for (auto& fn : due) fn();
  due.clear();
  state.dueRealTimers = std::move(due);
}

}  // namespace internal

bool detail::AddRealTimer(float seconds, std::function<void()> fn) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return false;
  Core::StateOf(*engine).realTimers.push_back(
      {engine->clock().realtime + std::max(0.0f, seconds), std::move(fn)});
  return true;
}

}  // namespace kb
