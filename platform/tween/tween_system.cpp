/*
 * Keeps tweens in reusable slots of one vector and steps the live ones in LateFrame: Advance waits
 * out the delay, reads the start value once, writes the eased value and hands over to Finish at
 * the end. A handle is a slot plus a generation, and Release raises the generation, so old handles
 * find nothing. Callbacks may add or kill tweens, which can move or reuse records; they are
 * therefore moved out of the record before they run, and no record reference from before is used
 * after them. While a completion runs, _chainTime gives new tweens their starting time.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <utility>

#include "platform/engine/log.h"

namespace kb {

struct TweenSystem::Record {
  uint32_t generation = 1;
  bool live = false;
  bool started = false;
  // Shared life records, not the objects: the alive flag can still be read here after the object
  // itself is gone.
  std::shared_ptr<ObjectLife> target;
  std::shared_ptr<ObjectLife> link;
  // Compared by address only and not dereferenced, so it needs no life record of its own.
  const Object* key = nullptr;
  TweenProperty property;
  float from[3] = {0, 0, 0};
  float end[3] = {0, 0, 0};
  float duration = 0;
  float delay = 0;
  double madeAt = 0;
  Ease ease = Ease::Default;
  bool useCurve = false;
  AnimationCurve curve;
  std::function<void()> onStart;
  std::function<void()> onComplete;
};

TweenSystem::TweenSystem(Engine& engine) : _engine(engine) {
  _records.reserve(64);
  _free.reserve(64);
}

TweenSystem::~TweenSystem() = default;

Tween TweenSystem::Add(Object& target, const Object& key, const TweenProperty& property, const float* end,
                       float duration) {
  uint32_t slot;
  if (!_free.empty()) {
    slot = _free.back();
    _free.pop_back();
  } else {
    slot = static_cast<uint32_t>(_records.size());
    _records.emplace_back();
  }
  // Taken only after emplace_back, which may move the whole vector. A reused slot still holds its
  // last tween's settings, so each one is reset below; the generation alone carries on.
  Record& r = _records[slot];
  r.live = true;
  r.started = false;
  r.target = target.life();
  r.link.reset();
  r.key = &key;
  r.property = property;
  for (int i = 0; i < 3; ++i) r.end[i] = i < property.dims ? end[i] : 0.0f;
  // A zero or negative duration jumps to the end value on the first step after the delay.
  r.duration = std::max(0.0f, duration);
  r.delay = 0;
  // Inside a completion the start is the finished tween's end, not the frame's time: if that one
  // ended at 1.00 in a frame at 1.02, the new tween already has 0.02 seconds behind it.
  r.madeAt = _chainTime >= 0.0 ? _chainTime : _engine.clock().time;
  r.ease = Ease::Default;
  r.useCurve = false;
  // clear() keeps the storage, so a later curve in this slot can often be copied without
  // allocating.
  r.curve.keys.clear();
  r.onStart = nullptr;
  r.onComplete = nullptr;
  ++_active;
  return Tween(slot, r.generation);
}

TweenSystem::Record* TweenSystem::Find(const Tween& handle) {
  if (handle._generation == 0 || handle._slot >= _records.size()) return nullptr;
  Record& r = _records[handle._slot];
  return r.live && r.generation == handle._generation ? &r : nullptr;
}

void TweenSystem::Release(uint32_t slot) {
  Record& r = _records[slot];
  if (!r.live) return;
  r.live = false;
  ++r.generation;
  // Generation 0 means an empty handle, so a counter that wraps round skips it.
  if (r.generation == 0) r.generation = 1;
  r.target.reset();
  r.link.reset();
  r.key = nullptr;
  r.onStart = nullptr;
  r.onComplete = nullptr;
  _free.push_back(slot);
  --_active;
}

void TweenSystem::Finish(uint32_t slot, bool runCompletion) {
  Record& r = _records[slot];
  // The action and the end time are taken before Release clears the record. When the action runs,
  // the tween is already inactive and its slot may be handed to a tween the action makes.
  std::function<void()> done = std::move(r.onComplete);
  const double endedAt = r.madeAt + r.delay + r.duration;
  Release(slot);
  if (!runCompletion || !done) return;
  const double previous = _chainTime;
  // A tween completed early must not hand over a time still to come: made at 10 for 2 seconds and
  // completed at 10.5, it passes on 10.5, not 12.
  _chainTime = std::min(endedAt, _engine.clock().time);
  done();
  // Completions can nest, as when one kills another tween with complete, so the outer one's time
  // is put back rather than cleared.
  _chainTime = previous;
}

void TweenSystem::KillRecord(uint32_t slot, bool complete) {
  Record& r = _records[slot];
  if (!r.live) return;
  // Completing works during the delay too: the end value is written directly and the start action
  // is not run.
  if (complete && r.target && r.target->alive) {
    Object& target = *r.target->object;
    if (!r.started) {
      r.started = true;
      r.property.read(target, r.from);
    }
    r.property.write(target, r.end);
  }
  Finish(slot, complete);
}

void TweenSystem::Advance(uint32_t slot, double now) {
  Record* r = &_records[slot];
  // Checked ahead of the delay, so a tween still waiting also goes once its target or linked
  // object is destroyed.
  if (!r->target || !r->target->alive || (r->link && !r->link->alive)) {
    Release(slot);
    return;
  }
  // Measured from the clock rather than summed from frame deltas, so no rounding error builds up.
  // Made at 10 with a delay of 0.5, a tween gives -0.1 at 10.4 and waits.
  const double elapsed = now - r->madeAt - r->delay;
  if (elapsed < 0.0) return;
  const uint32_t generation = r->generation;
  if (!r->started) {
    r->started = true;
    r->property.read(*r->target->object, r->from);
    if (r->onStart) {
      std::function<void()> start = std::move(r->onStart);
      start();
      // The start action may have killed this tween, or made others and moved the records.
      r = &_records[slot];
      // Live alone is not enough: the slot may have been freed and given to a new tween, which
      // only the generation tells apart.
      if (!r->live || r->generation != generation) return;
      if (!r->target || !r->target->alive) {
        Release(slot);
        return;
      }
    }
  }
  const float t = r->duration > 0.0f ? static_cast<float>(std::min(1.0, elapsed / r->duration)) : 1.0f;
  const float k = r->useCurve ? r->curve.Evaluate(t) : EaseValue(r->ease, t);
  float value[3];
  // k is not clamped, so an overshooting ease carries the value past the end before it comes back.
  for (int i = 0; i < r->property.dims; ++i) value[i] = r->from[i] + (r->end[i] - r->from[i]) * k;
  // The last step lands exactly on the end value, whatever the curve's last key says.
  r->property.write(*r->target->object, t >= 1.0f ? r->end : value);
  if (t >= 1.0f) Finish(slot, true);
}

void TweenSystem::LateFrame(float /*deltaTime*/) {
  if (_active == 0) return;
  const double now = _engine.clock().time;
  // The count is fixed up front, so tweens appended during this pass wait for the next frame; one
  // put into a reused slot further along is still stepped in this pass. Indices are used because a
  // callback may grow the vector.
  const size_t n = _records.size();
  for (size_t i = 0; i < n; ++i)
    if (_records[i].live) Advance(static_cast<uint32_t>(i), now);
}

int TweenSystem::Kill(const Object& key, bool complete) {
  int killed = 0;
  for (size_t i = 0; i < _records.size(); ++i) {
    if (_records[i].live && _records[i].key == &key) {
      KillRecord(static_cast<uint32_t>(i), complete);
      ++killed;
    }
  }
  return killed;
}

bool TweenSystem::IsTweening(const Object& key) const {
  return std::any_of(_records.begin(), _records.end(),
                     [&](const Record& r) { return r.live && r.key == &key; });
}

// ---- handle ----

namespace {
// With no engine this gives null, so a handle kept past the engine's life has setters that do
// nothing. The pointer is good only until the next Add, which may move the records.
TweenSystem::Record* Lookup(const Tween& t) {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? TweenSystem::Of(*engine).Find(t) : nullptr;
}
}  // namespace

Tween& Tween::SetDelay(float seconds) {
  // The delay counts from when the tween was made, not from this call.
  if (auto* r = Lookup(*this)) r->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* r = Lookup(*this)) {
    r->ease = ease;
    r->useCurve = false;
  }
  return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
  if (auto* r = Lookup(*this)) {
    r->curve.keys.assign(curve.keys.begin(), curve.keys.end());
    r->useCurve = true;
  }
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (auto* r = Lookup(*this)) r->onStart = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* r = Lookup(*this)) r->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::SetLink(const Object& owner) {
  if (auto* r = Lookup(*this)) r->link = owner.life();
  return *this;
}

bool Tween::IsActive() const {
  return Lookup(*this) != nullptr;
}

void Tween::Kill(bool complete) {
  if (Lookup(*this)) TweenSystem::Current().KillRecord(_slot, complete);
}

Tween Tweens::To(Object& target, const Object& key, const TweenProperty& property, const float* end,
                 float duration) {
  // The limit of three matches the fixed arrays in the record and in Advance.
  KB_ASSERT(property.read && property.write && property.dims >= 1 && property.dims <= 3,
            "tween: a property needs read, write and one to three values");
  return TweenSystem::Current().Add(target, key, property, end, duration);
}

int Tweens::Kill(const Object& key, bool complete) {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? TweenSystem::Of(*engine).Kill(key, complete) : 0;
}

bool Tweens::IsTweening(const Object& key) {
  Engine* engine = Engine::CurrentOrNull();
  return engine && TweenSystem::Of(*engine).IsTweening(key);
}

int Tweens::ActiveCount() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? TweenSystem::Of(*engine).activeCount() : 0;
}

}  // namespace kb
