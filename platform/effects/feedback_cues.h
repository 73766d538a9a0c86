#pragma once
// Moments of play that the window marks with a look of its own: a burst and a flying "x5!" when
// a multiplier block is struck, a "+10" over an enemy that pays its cash, a red flash at the
// screen's edges when the gun drops off the course; and the object the view is about (the gun),
// which the window keeps in sight and marks the height of.
//
// Cues are requests only: nothing in the game reads them back, they add no object to any scene
// and draw no random number, so a run plays the same with or without a window. Every cue is
// recorded, in order, with the engine clocks at which it came, and handed to the listener the
// window sets. Headless, the record is all there is.
#include <functional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace kb {

class GameObject;
class Transform;

enum class CueKind {
  Strike,   // a multiplier block struck: `object` the block, `amount` its multiplier
  CashPop,  // an enemy paid its cash: `amount` the cash, `position` above the body
  Dropped,  // the gun dropped off the course in play
};

struct FeedbackCue {
  CueKind kind = CueKind::Strike;
  Vector3 position;
  int amount = 0;
  Ref<GameObject> object;
  double gameTime = 0;  // Time::time() when asked
  double realTime = 0;  // Time::realtimeSinceStartup() when asked
};

class FeedbackCues {
 public:
  FeedbackCues() = delete;
  static void Strike(const GameObject& block, Vector3 point, int multiplier);
  static void CashPop(Vector3 position, int cash);
  static void Dropped();

  // What the view follows (none: nothing). The window fades what stands between the camera
  // and it, and draws its height above what lies below.
  static void SetSubject(const Transform* subject);
  static Transform* subject();

  // The cues of this engine since it started (or since Clear), oldest first; at most the
  // latest 256 (the oldest half goes when the record is full).
  static const std::vector<FeedbackCue>& Cues();
  static void Clear();

  using Listener = std::function<void(const FeedbackCue&)>;
  static void SetListener(Listener listener);
};

}  // namespace kb
