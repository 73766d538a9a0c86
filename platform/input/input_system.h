#pragma once
// The input state of one engine: the event queue and the current snapshot. An engine system,
// created on first use; the Input facade reaches the current engine's one.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/engine_core.h"
#include "platform/input.h"

namespace kb {

class InputSystem final : public EngineSystem {
 public:
  InputSystem();

  static InputSystem& Of(Engine& engine) { return engine.GetOrCreateSystem<InputSystem>(); }
  // The current engine's system, or nullptr when there is no engine or nothing made it yet.
  static InputSystem* FindCurrent();

  void InputSnapshot() override;
  // While the snapshot is taken (its hit tests see the interface as it stands for all of it).
  bool snapshotting() const { return _snapshotting; }

  enum class EventKind : uint8_t { Down, Move, Up, KeyDown, KeyUp, CancelAll };
  struct Event {
    EventKind kind;
    int fingerId = 0;
    Vector2 position;
    KeyCode key = KeyCode::None;
  };
  void Push(const Event& event) {
    if (_pushObserver) _pushObserver(event);
    _queue.push_back(event);
  }
  // Hears every event as it goes into the queue, whoever feeds it (a replay recorder); empty: none.
  void SetPushObserver(std::function<void(const Event&)> observer) { _pushObserver = std::move(observer); }
  int pendingCount() const { return static_cast<int>(_queue.size() - _queueHead); }
  void SetHitTest(UIHitTest hitTest) { _hitTest = std::move(hitTest); }

  std::span<const Touch> touches() const { return _touches; }
  const Touch* Find(int fingerId) const;
  bool primaryHeld() const { return _primaryHeld; }
  bool primaryPressed() const { return _primaryHeld && !_primaryWasHeld; }
  bool primaryReleased() const { return !_primaryHeld && _primaryWasHeld; }
  Vector2 pointer() const { return _pointer; }
  // With a finger down, the answer of the snapshot; with none, worked out when first asked for
  // after the snapshot.
  bool pointerOverUI();
  bool keyHeld(KeyCode key) const { return _keys[Index(key)].held; }
  bool keyPressed(KeyCode key) const { return _keys[Index(key)].pressed; }
  bool keyReleased(KeyCode key) const { return _keys[Index(key)].released; }

 private:
  struct KeyState {
    bool held = false, pressed = false, released = false;
  };
  static size_t Index(KeyCode key);
  Touch* FindMutable(int fingerId);
  void CarryOver();
  // Applies one event; false when it must wait for the next snapshot.
  bool Apply(const Event& event);
  bool ApplyDown(const Event& event);
  bool ApplyUp(const Event& event);
  bool ApplyKey(KeyCode key, bool down);
  void ApplyCancelAll();
  void UpdatePrimaryAndHits();
  // The interface's answer for a point. Within one snapshot nothing moves the interface, so a
  // point asked about again (a touch's press and its place, the pointer on the primary touch)
  // takes the answer already found.
  bool HitsUI(Vector2 point);

  std::vector<Event> _queue;
  size_t _queueHead = 0;
  std::vector<Touch> _touches;
  std::array<KeyState, static_cast<size_t>(KeyCode::Count)> _keys{};
  UIHitTest _hitTest;
  struct HitAnswer {
    Vector2 point;
    bool hits = false;
  };
  std::array<HitAnswer, 4> _answers{};  // this snapshot's answers so far
  size_t _answerCount = 0;
  std::function<void(const Event&)> _pushObserver;
  Vector2 _pointer;
  bool _pointerOverUI = false;
  bool _pointerAnswerPending = false;
  bool _snapshotting = false;
  bool _primaryHeld = false, _primaryWasHeld = false;
};

}  // namespace kb
