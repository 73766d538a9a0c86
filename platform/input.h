#pragma once
// Touch, pointer and key input: one snapshot per frame, fed from one queue.
//
// Feeding. Every source (the window's SDL events, the headless runner's tap script, the bot)
// pushes events into the same queue, in the order they happened, on the main thread, between
// frames or during one. The queue is applied at the frame loop's input step (after the physics
// steps, before Start and Update), and what it gives stays unchanged until the next frame's
// input step: every Update of a frame sees the same snapshot.
//
//   kb::Input::PointerDown(0, {540, 960});   // mouse button / finger down, in screen pixels
//   kb::Input::PointerUp(0, {540, 960});
//   kb::Input::KeyDown(kb::KeyCode::F3);
//
// Screen positions are the engine's screen pixels with (0, 0) at the bottom left, the same
// convention as Camera::WorldToScreenPoint. Finger ids are the feeder's: the window gives the
// mouse's primary button id 0 (a held mouse button is one touch) and touch-screen fingers ids
// from 1. A press that is released within the same frame is not lost: an event that would undo
// a change already made in this snapshot (the release of a finger or key pressed in it, a press
// of one released in it) waits for the next frame's snapshot, and so do the events after it.
//
// Reading. Touches are listed in the order they went down; a touch that ended is still listed,
// with phase Ended, in the snapshot in which it ended. The primary pointer is the earliest touch
// still down (on the desktop: the mouse button); it is "held" while any touch is down.
//
// Over the interface. The interface layer registers a hit test; at every snapshot each touch and
// the pointer are tested at their current position. Without a hit test nothing is over the
// interface.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/engine/math.h"

namespace kb {

enum class KeyCode : int32_t {
  None = 0,
  Escape,
  Return,
  Space,
  Backspace,
  Tab,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Count  // not a key: the number of codes
};

enum class TouchPhase : int32_t {
  Began,       // went down in this snapshot
  Moved,       // down, moved since the last snapshot
  Stationary,  // down, not moved
  Ended,       // went up in this snapshot
  Canceled,    // taken away without a release (focus lost); listed like Ended
};

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels, bottom-left origin
  Vector2 deltaPosition;  // moved since the last snapshot
  TouchPhase phase = TouchPhase::Began;
  bool overUI = false;       // over an interface element at this snapshot
  bool beganOverUI = false;  // went down over an interface element
};

// Answers whether a screen point (pixels, bottom-left origin) is over an interface element.
using UIHitTest = std::function<bool(Vector2 screenPoint)>;

class Input {
 public:
  // ---- feeding (main thread; ignored when no engine runs) ----
  static void PointerDown(int fingerId, Vector2 screenPoint);
  // Moves a finger that is down; for the mouse (id 0) with no button held, moves the pointer.
  static void PointerMove(int fingerId, Vector2 screenPoint);
  static void PointerUp(int fingerId, Vector2 screenPoint);
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  // Every touch is cancelled and every key released (the window lost focus).
  static void CancelAll();
  // Events waiting for the next snapshot.
  static int pendingEventCount();

  // ---- the interface layer's hit test (empty: nothing is over the interface) ----
  static void SetUIHitTest(UIHitTest hitTest);

  // ---- reading the current snapshot ----
  static int touchCount();
  static std::span<const Touch> touches();
  // Touch by index (0 = the earliest). Out of range: a default Touch.
  static Touch GetTouch(int index);
  // The touch with this finger id, or nullptr.
  static const Touch* FindTouch(int fingerId);

  static bool primaryButtonHeld();
  static bool primaryButtonPressed();   // went down in this snapshot
  static bool primaryButtonReleased();  // went up in this snapshot
  // The primary touch's position while held, else where the pointer was last.
  static Vector2 pointerPosition();

  static bool IsPointerOverUI();
  static bool IsFingerOverUI(int fingerId);

  static bool GetKey(KeyCode key);      // held
  static bool GetKeyDown(KeyCode key);  // pressed in this snapshot
  static bool GetKeyUp(KeyCode key);    // released in this snapshot
};

}  // namespace kb
