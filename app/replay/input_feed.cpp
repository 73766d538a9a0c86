/*
 * Translates between events of the input queue and the events a replay stores. FromQueue serves
 * the recording side and stamps each event with the frame the caller names; FeedInput serves
 * playback and sends the event through the Input facade. It does not look at the frame, so the
 * caller has to choose the right moment.
 */
#include "app/replay/input_feed.h"

#include "platform/input.h"

namespace kb::app {

InputEvent FromQueue(const InputSystem::Event& event, uint64_t frame) {
  using Kind = InputEvent::Kind;
  using From = InputSystem::EventKind;
  InputEvent e;
  e.frame = frame;
  switch (event.kind) {
    case From::Down:
      e.kind = Kind::Down;
      break;
    case From::Move:
      e.kind = Kind::Move;
      break;
    case From::Up:
      e.kind = Kind::Up;
      break;
    case From::KeyDown:
      e.kind = Kind::KeyDown;
      break;
    case From::KeyUp:
      e.kind = Kind::KeyUp;
      break;
    case From::CancelAll:
      e.kind = Kind::Cancel;
      break;
  }
  // Position and finger are copied for pointer events only, and the key below for key events only.
  // A cancel carries neither, and the untouched fields keep their defaults.
  if (e.kind == Kind::Down || e.kind == Kind::Move || e.kind == Kind::Up) {
    e.finger = event.fingerId;
    e.x = event.position.x;
    e.y = event.position.y;
  }
  if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) e.key = static_cast<int>(event.key);
  return e;
}

void FeedInput(const InputEvent& e) {
  const Vector2 at{e.x, e.y};
  switch (e.kind) {
    case InputEvent::Kind::Down:
      Input::PointerDown(e.finger, at);
      break;
    case InputEvent::Kind::Move:
      Input::PointerMove(e.finger, at);
      break;
    case InputEvent::Kind::Up:
      Input::PointerUp(e.finger, at);
      break;
    case InputEvent::Kind::KeyDown:
      // The key was stored as a plain integer by FromQueue; the cast restores the same code.
      Input::KeyDown(static_cast<KeyCode>(e.key));
      break;
    case InputEvent::Kind::KeyUp:
      Input::KeyUp(static_cast<KeyCode>(e.key));
      break;
    case InputEvent::Kind::Cancel:
      Input::CancelAll();
      break;
  }
}

}  // namespace kb::app
