#pragma once
// The tween runner: an engine system created on first use, advancing every tween each frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/engine_core.h"
#include "platform/tween/tween.h"

namespace kb {

class TweenSystem final : public EngineSystem {
 public:
  explicit TweenSystem(Engine& engine);
  ~TweenSystem() override;
  static TweenSystem& Of(Engine& engine) { return engine.GetOrCreateSystem<TweenSystem>(engine); }
  static TweenSystem& Current() { return Of(Engine::Current()); }

  void LateFrame(float deltaTime) override;

  Tween Add(Object& target, const Object& key, const TweenProperty& property, const float* end,
            float duration);
  int Kill(const Object& key, bool complete);
  bool IsTweening(const Object& key) const;
  int activeCount() const { return _active; }

  struct Record;
  Record* Find(const Tween& handle);
  void KillRecord(uint32_t slot, bool complete);

 private:
  void Advance(uint32_t slot, double now);
  void Finish(uint32_t slot, bool runCompletion);
  void Release(uint32_t slot);

  Engine& _engine;
  std::vector<Record> _records;
  std::vector<uint32_t> _free;
  int _active = 0;
  // While a completion runs: the game time at which its tween ended, where new tweens start.
  double _chainTime = -1.0;
};

}  // namespace kb
