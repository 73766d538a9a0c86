/*
 * Turns queued input events into one snapshot per frame and answers the static Input calls from
 * it. The feeding calls push events to the current engine's InputSystem. InputSnapshot then clears
 * the last frame's changes, applies events in order until one has to wait, and works out the
 * primary touch and what lies over the interface. With no engine running, feeding does nothing and
 * the readers return defaults.
 */
#include "platform/input/input_system.h"

#include <algorithm>

namespace kb {

namespace {

bool Finished(const Touch& t) {
  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

}  // namespace

InputSystem::InputSystem() {
  // Room for a busy frame, so steady play does not grow them.
  _queue.reserve(64);
  _touches.reserve(16);
}

InputSystem* InputSystem::FindCurrent() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->FindSystem<InputSystem>() : nullptr;
}

// A code out of range, a negative one included since it wraps to a huge size_t, falls to slot 0.
// That is KeyCode::None, which ApplyKey ignores.
size_t InputSystem::Index(KeyCode key) {
  const auto i = static_cast<size_t>(key);
  return i < static_cast<size_t>(KeyCode::Count) ? i : 0;
}

// The result points into _touches, so it holds only until a touch is added or erased.
const Touch* InputSystem::Find(int fingerId) const {
  for (const Touch& t : _touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Touch* InputSystem::FindMutable(int fingerId) {
  return const_cast<Touch*>(Find(fingerId));
}

void InputSystem::InputSnapshot() {
  _snapshotting = true;
  _answerCount = 0;
  CarryOver();
  // Stops at the first event that must wait. The erase drops what was applied, and the waiting
  // event leads the queue at the next snapshot with the later ones still behind it.
  size_t i = _queueHead;
  while (i < _queue.size() && Apply(_queue[i])) ++i;
  _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(i));
  _queueHead = 0;
  UpdatePrimaryAndHits();
  _answerCount = 0;
  _snapshotting = false;
}

bool InputSystem::pointerOverUI() {
  if (_pointerAnswerPending) {
    // Cleared before the call, so a hit test that itself asks about the pointer gets the previous
    // answer instead of recursing.
    _pointerAnswerPending = false;
    _pointerOverUI = _hitTest && _hitTest(_pointer);
  }
  return _pointerOverUI;
}

// Remembers answers by point within a snapshot: a finger that goes down and stays put is asked
// about for beganOverUI, overUI and the pointer, yet costs one hit test. Once _answers is full,
// further points are still tested, just not remembered.
bool InputSystem::HitsUI(Vector2 point) {
  if (!_hitTest) return false;
  for (size_t i = 0; i < _answerCount; ++i)
    if (_answers[i].point == point) return _answers[i].hits;
  const bool hits = _hitTest(point);
  if (_answerCount < _answers.size()) _answers[_answerCount++] = {point, hits};
  return hits;
}

void InputSystem::CarryOver() {
  // Must come before the phases are reset, or a touch that ended would turn Stationary and count
  // as down again.
  std::erase_if(_touches, Finished);
  for (Touch& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  for (KeyState& k : _keys) k.pressed = k.released = false;
  _primaryWasHeld = _primaryHeld;
}

// False means the event must wait, which ends this snapshot's run through the queue. An event with
// nothing to change returns true, so it is consumed.
bool InputSystem::Apply(const Event& event) {
  switch (event.kind) {
    case EventKind::Down:
      return ApplyDown(event);
    case EventKind::Up:
      return ApplyUp(event);
    case EventKind::Move: {
      Touch* t = FindMutable(event.fingerId);
      if (!t) {
        if (event.fingerId == 0) _pointer = event.position;  // the mouse hovering
        return true;
      }
      if (Finished(*t)) return false;
      // Moves within a snapshot add up: from x = 10 to 15 and then 22 gives a delta of 12. The old
      // position is needed here, so it is replaced afterwards.
      t->deltaPosition = t->deltaPosition + (event.position - t->position);
      t->position = event.position;
      // A touch that is still Began keeps that phase, so moving in the same snapshot does not hide
      // the press.
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      return true;
    }
    case EventKind::KeyDown:
      return ApplyKey(event.key, true);
    case EventKind::KeyUp:
      return ApplyKey(event.key, false);
    case EventKind::CancelAll: {
      // Cancelling now would overwrite a press before any reader saw it. By the next snapshot
      // CarryOver has cleared these marks and the event goes through.
      const bool pressedNow =
          std::any_of(_touches.begin(), _touches.end(),
                      [](const Touch& t) { return t.phase == TouchPhase::Began; }) ||
          std::any_of(_keys.begin(), _keys.end(), [](const KeyState& k) { return k.pressed; });
      if (pressedNow) return false;
      ApplyCancelAll();
      return true;
    }
  }
  return true;
}

bool InputSystem::ApplyDown(const Event& event) {
  if (Touch* t = FindMutable(event.fingerId)) {
    // A finger that ended in this snapshot is still listed, so its next press waits until
    // CarryOver has removed the old entry. This keeps each finger id in the list at most once.
    if (t->phase == TouchPhase::Began || Finished(*t)) return false;
    // Down twice without an up in between: the finger is simply still down.
    return Apply({EventKind::Move, event.fingerId, event.position});
  }
  Touch t;
  t.fingerId = event.fingerId;
  t.position = event.position;
  t.phase = TouchPhase::Began;
  // Set once, where the finger went down; overUI is tested again at each snapshot.
  t.beganOverUI = HitsUI(event.position);
  _touches.push_back(t);
  return true;
}

// A tap whose down and up arrive in one frame spans two snapshots: Began in the first, where the
// up waits, then Ended in the second. The third no longer lists it.
bool InputSystem::ApplyUp(const Event& event) {
  Touch* t = FindMutable(event.fingerId);
  if (!t || Finished(*t)) return true;
  if (t->phase == TouchPhase::Began) return false;
  t->deltaPosition = t->deltaPosition + (event.position - t->position);
  t->position = event.position;
  t->phase = TouchPhase::Ended;
  return true;
}

// Each key changes at most once per snapshot, so down, up, down queued together take three
// snapshots. A repeated down for a key held since an earlier snapshot is consumed without a new
// press.
bool InputSystem::ApplyKey(KeyCode key, bool down) {
  const size_t i = Index(key);
  if (i == 0) return true;
  KeyState& k = _keys[i];
  if (k.pressed || k.released) return false;
  if (k.held == down) return true;
  k.held = down;
  (down ? k.pressed : k.released) = true;
  return true;
}

void InputSystem::ApplyCancelAll() {
  for (Touch& t : _touches)
    if (!Finished(t)) t.phase = TouchPhase::Canceled;
  for (KeyState& k : _keys)
    if (k.held) {
      k.held = false;
      k.released = true;
    }
}

void InputSystem::UpdatePrimaryAndHits() {
  _pointerAnswerPending = false;
  if (_touches.empty()) {
    // No finger on the screen: the pointer rests where the last one left. Nothing in play asks
    // whether it is over the interface then, so the hit test (a layout of every canvas) waits
    // until something asks.
    _primaryHeld = false;
    _pointerAnswerPending = true;
    return;
  }
  const Touch* primary = nullptr;
  const Touch* lastFinished = nullptr;
  for (Touch& t : _touches) {
    t.overUI = HitsUI(t.position);
    // New touches are appended, so the first unfinished one is the earliest still down. If the
    // first of two fingers lifts, the second becomes primary and the pointer moves to it while the
    // button stays held.
    if (!primary && !Finished(t)) primary = &t;
    if (Finished(t)) lastFinished = &t;
  }
  _primaryHeld = primary != nullptr;
  if (primary)
    _pointer = primary->position;
  else if (lastFinished)
    _pointer = lastFinished->position;
  _pointerOverUI = HitsUI(_pointer);
}

// ---- the facade ----

namespace {

void PushEvent(const InputSystem::Event& event) {
  if (Engine* engine = Engine::CurrentOrNull()) InputSystem::Of(*engine).Push(event);
}

}  // namespace

void Input::PointerDown(int fingerId, Vector2 screenPoint) {
  PushEvent({InputSystem::EventKind::Down, fingerId, screenPoint});
}
void Input::PointerMove(int fingerId, Vector2 screenPoint) {
  PushEvent({InputSystem::EventKind::Move, fingerId, screenPoint});
}
void Input::PointerUp(int fingerId, Vector2 screenPoint) {
  PushEvent({InputSystem::EventKind::Up, fingerId, screenPoint});
}
void Input::KeyDown(KeyCode key) {
  PushEvent({InputSystem::EventKind::KeyDown, 0, {}, key});
}
void Input::KeyUp(KeyCode key) {
  PushEvent({InputSystem::EventKind::KeyUp, 0, {}, key});
}
void Input::CancelAll() {
  PushEvent({InputSystem::EventKind::CancelAll});
}
int Input::pendingEventCount() {
  const InputSystem* s = InputSystem::FindCurrent();
  return s ? s->pendingCount() : 0;
}

void Input::SetUIHitTest(UIHitTest hitTest) {
  if (Engine* engine = Engine::CurrentOrNull()) InputSystem::Of(*engine).SetHitTest(std::move(hitTest));
}

int Input::touchCount() {
  return static_cast<int>(touches().size());
}
std::span<const Touch> Input::touches() {
  const InputSystem* s = InputSystem::FindCurrent();
  return s ? s->touches() : std::span<const Touch>{};
}
Touch Input::GetTouch(int index) {
  const auto list = touches();
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : Touch{};
}
// Do not keep the pointer across frames: the next snapshot may erase or move the touch it points
// to.
const Touch* Input::FindTouch(int fingerId) {
  const InputSystem* s = InputSystem::FindCurrent();
  return s ? s->Find(fingerId) : nullptr;
}

bool Input::primaryButtonHeld() {
  const InputSystem* s = InputSystem::FindCurrent();
  return s && s->primaryHeld();
}
bool Input::primaryButtonPressed() {
  const InputSystem* s = InputSystem::FindCurrent();
  return s && s->primaryPressed();
}
bool Input::primaryButtonReleased() {
  const InputSystem* s = InputSystem::FindCurrent();
  return s && s->primaryReleased();
}
Vector2 Input::pointerPosition() {
  const InputSystem* s = InputSystem::FindCurrent();
  return s ? s->pointer() : Vector2{};
}

bool Input::IsPointerOverUI() {
  // Not const like the other readers: the first question after a snapshot without touches runs the
  // delayed hit test.
  InputSystem* s = InputSystem::FindCurrent();
  return s && s->pointerOverUI();
}
bool Input::IsFingerOverUI(int fingerId) {
  const Touch* t = FindTouch(fingerId);
  return t && t->overUI;
}

bool Input::GetKey(KeyCode key) {
  const InputSystem* s = InputSystem::FindCurrent();
  return s && s->keyHeld(key);
}
bool Input::GetKeyDown(KeyCode key) {
  const InputSystem* s = InputSystem::FindCurrent();
  return s && s->keyPressed(key);
}
bool Input::GetKeyUp(KeyCode key) {
  const InputSystem* s = InputSystem::FindCurrent();
  return s && s->keyReleased(key);
}

}  // namespace kb
