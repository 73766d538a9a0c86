/*
 * Turns queued triggers into one playing clip and samples that clip's keyframes into transforms.
 * The playing state is one index, _current (-1 when no clip runs), and one clock, _time, so
 * starting a clip replaces the running one without a blend. SetTrigger only queues an id;
 * LateUpdate empties the queue, advances the clock, writes the pose and then runs the passes and
 * hand goals. _tracks and _clipTriggers are parallel to clips by index, so ResolveTracks has to
 * run for the present list before either is indexed.
 */
#include "platform/animation/animator.h"

#include <algorithm>

#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace kb {

KB_STRUCT(TransformKey, s) {
  s.Field("time", &TransformKey::time);
  s.Field("position", &TransformKey::position);
  s.Field("rotation", &TransformKey::rotation);
  s.Field("scale", &TransformKey::scale);
}

KB_STRUCT(AnimationTrack, s) {
  s.Field("path", &AnimationTrack::path);
  s.Field("position", &AnimationTrack::position);
  s.Field("rotation", &AnimationTrack::rotation);
  s.Field("scale", &AnimationTrack::scale);
  s.Field("keys", &AnimationTrack::keys);
}

KB_STRUCT(AnimationClip, s) {
  s.Field("name", &AnimationClip::name);
  s.Field("trigger", &AnimationClip::trigger);
  s.Field("loop", &AnimationClip::loop);
  s.Field("next", &AnimationClip::next);
  s.Field("tracks", &AnimationClip::tracks);
}

// Only the authored settings are listed here; the clip position, the queued triggers and the hand
// goals are run-time state.
KB_REGISTER(Animator, s) {
  s.Field("clips", &Animator::clips);
  s.Field("defaultClip", &Animator::defaultClip);
  s.Field("speed", &Animator::speed);
  s.Field("leftHand", &Animator::leftHand);
  s.Field("rightHand", &Animator::rightHand);
}

namespace {

// The pose of a track at time t: keys are held before the first and after the last. Only the
// parts the track writes are worked out.
void Sample(const AnimationTrack& track, float t, Transform& target) {
  const auto& keys = track.keys;
  if (keys.empty()) return;
  // Finds the first key strictly later than t, so a key timed exactly at t opens the span. Of two
  // keys sharing a time the second counts from that moment on, which makes a jump. The search
  // needs the keys in time order.
  const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](float time, const TransformKey& k) { return time < k.time; });
  Vector3 position, scale;
  Quaternion rotation;
  if (after == keys.begin() || after == keys.end()) {
    const TransformKey& k = after == keys.begin() ? keys.front() : keys.back();
    position = k.position;
    rotation = k.rotation;
    scale = k.scale;
  } else {
    const TransformKey& a = *(after - 1);
    const TransformKey& b = *after;
    const float span = b.time - a.time;
    // With keys at 0, 0.1 and 0.3 s and t = 0.15, a is the key at 0.1, b the key at 0.3, and u =
    // 0.05 / 0.2 = 0.25. Ordered keys hold u between 0 and 1, so the unclamped lerps do not
    // overshoot.
    const float u = span > 0 ? (t - a.time) / span : 1.0f;
    if (track.position) position = Vector3::LerpUnclamped(a.position, b.position, u);
    if (track.rotation) rotation = Quaternion::Slerp(a.rotation, b.rotation, u);
    if (track.scale) scale = Vector3::LerpUnclamped(a.scale, b.scale, u);
  }
  // Written straight as local values; position and rotation together make one change.
  if (track.position && track.rotation)
    target.SetLocalPositionAndRotation(position, rotation);
  else if (track.position)
    target.SetLocalPosition(position);
  else if (track.rotation)
    target.SetLocalRotation(rotation);
  if (track.scale) target.SetLocalScale(scale);
}

}  // namespace

float AnimationClip::length() const {
  // Reads only each track's last key, relying on time order. A clip without keys has length 0, so
  // it counts as over at its first advance.
  float end = 0;
  for (const AnimationTrack& t : tracks)
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  return end;
}

int Animator::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and platforms.
  uint32_t h = 2166136261u;
  for (const char c : name) {
    // The unsigned cast keeps bytes above 127 from being sign-extended where char is signed, which
    // would change the identifier between platforms.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void Animator::Awake() {
  ResolveTracks();
  // Room for the usual handful, so setting triggers does not allocate during play.
  _pending.reserve(8);
  _counts.reserve(clips.size() + 8);
  // Triggers the clips answer to get their entry now, so the first SetTrigger in play finds one. A
  // trigger counted before Awake keeps its count.
  for (int id : _clipTriggers)
    if (id != 0 && TriggerCount(id) == 0) _counts.emplace_back(id, 0);
}

void Animator::ResolveTracks() {
  _tracks.clear();
  _clipTriggers.clear();
  for (const AnimationClip& clip : clips) {
    auto& resolved = _tracks.emplace_back();
    for (size_t t = 0; t < clip.tracks.size(); ++t) {
      const AnimationTrack& track = clip.tracks[t];
      Transform* target = track.path.empty() ? &transform() : transform().Find(track.path);
      if (!target)
        Log::Warning("Animator on " + gameObject().name() + ": clip '" + clip.name + "' animates '" +
                     track.path + "', which is not below it");
      // A target that was not found is stored as well; WritePose passes over the empty reference
      // and the clip's other tracks still play.
      resolved.push_back({t, Ref<Transform>(target)});
    }
    // Clips without a trigger get an entry too, because the position in this list is the clip's
    // index.
    _clipTriggers.push_back(clip.trigger.empty() ? 0 : StringToHash(clip.trigger));
  }
  _resolved = true;
}

void Animator::Start() {
  // A clip that Play started before this point has set _current, and the default does not replace
  // it.
  if (!defaultClip.empty() && _current < 0 && !Play(defaultClip))
    Log::Warning("Animator on " + gameObject().name() + ": no clip named '" + defaultClip +
                 "' to start with");
}

int Animator::FindClip(std::string_view name) const {
  // When two clips share a name, the first one is found.
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Animator::Play(std::string_view clipName) {
  const int index = FindClip(clipName);
  if (index < 0) return false;
  StartClip(index, 0);
  return true;
}

void Animator::StartClip(int clipIndex, float atTime) {
  _current = clipIndex;
  _time = atTime;
}

const AnimationClip* Animator::currentClip() const {
  // The upper bound matters when code has shortened clips while a later one was running: the index
  // is then treated as no clip.
  return _current >= 0 && static_cast<size_t>(_current) < clips.size() ? &clips[static_cast<size_t>(_current)]
                                                                       : nullptr;
}

void Animator::SetTrigger(int id) {
  ++_triggerCount;
  _lastTrigger = id;
  auto count = std::find_if(_counts.begin(), _counts.end(), [id](const auto& c) { return c.first == id; });
  if (count == _counts.end())
    _counts.emplace_back(id, 1);
  else
    ++count->second;
  // Setting a trigger twice in a frame counts twice but queues it once.
  if (std::find(_pending.begin(), _pending.end(), id) == _pending.end()) _pending.push_back(id);
}

void Animator::ResetTrigger(int id) {
  // Only the queue entry goes; the counts and lastTrigger still include the call.
  std::erase(_pending, id);
}

int Animator::TriggerCount(int id) const {
  for (const auto& [trigger, count] : _counts)
    if (trigger == id) return count;
  return 0;
}

int Animator::AddPass(Pass pass) {
  // Ids rise from 1 and are not handed out again after RemovePass, so an old id cannot remove a
  // newer pass.
  _passes.emplace_back(_nextPassId, std::move(pass));
  return _nextPassId++;
}

void Animator::RemovePass(int passId) {
  std::erase_if(_passes, [passId](const auto& p) { return p.first == passId; });
}

void Animator::TakeTriggers() {
  // Triggers no clip answers to are dropped; of several, the last one set wins.
  for (const int id : _pending)
    for (size_t i = 0; i < _clipTriggers.size(); ++i)
      if (_clipTriggers[i] == id) StartClip(static_cast<int>(i), 0);
  _pending.clear();
}

void Animator::Advance(float dt) {
  const AnimationClip* clip = currentClip();
  if (!clip) return;
  _time += dt * speed;
  const float length = clip->length();
  if (_time < length) return;
  // Wrapping keeps the overshoot: a 1 s loop at 1.25 s goes on from 0.25 s. The length test keeps
  // a loop of length 0 away from fmod, which would give NaN.
  if (clip->loop && length > 0) {
    _time = std::fmod(_time, length);
  } else if (const int next = clip->next.empty() ? -1 : FindClip(clip->next); next >= 0 && next != _current) {
    WritePose();  // the end pose of this clip first, so nothing is skipped
    // The time past the end carries over: a 0.5 s clip at 0.52 s starts its successor at 0.02 s,
    // so a chain does not drift with the frame rate.
    StartClip(next, _time - length);
  }
}

void Animator::WritePose() {
  if (_current < 0) return;
  const AnimationClip& clip = clips[static_cast<size_t>(_current)];
  // Targets are looked up through their references each time, so a transform that has gone is
  // skipped; the index test covers a clip whose tracks were shortened after resolving.
  for (const ResolvedTrack& r : _tracks[static_cast<size_t>(_current)])
    if (Transform* target = r.target.Get(); target && r.track < clip.tracks.size())
      Sample(clip.tracks[r.track], _time, *target);
}

void Animator::LateUpdate() {
  // Clips edited by code after creation are looked up afresh.
  if (!_resolved || _tracks.size() != clips.size()) ResolveTracks();
  // Triggers come before the advance, so a clip started here already receives this frame's time:
  // at 0.016 s and speed 1 its first written pose is the one at 0.016 s, not at 0.
  TakeTriggers();
  Advance(Time::deltaTime());
  const AnimationClip* clip = currentClip();
  if (clip) {
    WritePose();
    // A clip that has ended with nothing after it leaves its last pose and stops writing.
    if (!clip->loop && _time >= clip->length() && (clip->next.empty() || FindClip(clip->next) < 0))
      _current = -1;
  }
  // Passes run in the order they were added, and also when no clip is playing.
  for (size_t i = 0; i < _passes.size(); ++i) _passes[i].second(*this);
  ApplyHandGoals();
}

}  // namespace kb
