#pragma once
// The autoplay bot: plays the game the way a player does, by looking at the screen and tapping.
// After every frame it looks at the scene (scene_view.h) and puts its taps for the next frame
// into the input queue; it never calls an operation of the game.
//
// How it plays: it presses the start and continue buttons when they show (after a moment, as
// a person would); in play it fires when the barrel points at a multiplier block (that ends
// the level) or at an enemy or prop close enough, and otherwise when a shot would throw the gun
// forward along the course and the gun needs the lift (it flies low or falls).
#include <cstdint>
#include <string>

#include "app/bot/scene_view.h"

namespace kb::app {

// How the bot plays; the level check tries many styles.
struct BotStyle {
  float forwardKick = 0.35f;     // travel shots only when the recoil's share along +z is at least this
  float cruiseHeight = 3.0f;     // and the gun flies lower than this above the ground, or falls
  int framesBetweenShots = 8;    // at least this many frames from one shot to the next
  float targetRange = 35.0f;     // shoots enemies and props nearer than this
  int reactionFrames = 20;       // frames between a button showing and the bot pressing it
  int glanceFrames = 6;          // the bot looks for buttons once in this many frames
  float finishApproach = 14.0f;  // this close to the finish line it only flies when it must
};

class AutoplayBot {
 public:
  explicit AutoplayBot(BotStyle style = {});

  // Call between frames, before the frame `frame` (counting from 1) runs.
  void BeforeFrame(uint64_t frame);

  // Taps on the game world (shots asked for) and on buttons, since the bot was made.
  int shotTaps() const { return _shotTaps; }
  int buttonTaps() const { return _buttonTaps; }
  const BotStyle& style() const { return _style; }

 private:
  bool WantsToShoot(const SceneView& view) const;
  void PressButtons(uint64_t frame);
  void Tap(Vector2 point, uint64_t frame);

  BotStyle _style;
  int _shotTaps = 0, _buttonTaps = 0;
  bool _fingerDown = false;
  Vector2 _fingerAt;
  uint64_t _lastShotFrame = 0;
  uint64_t _buttonSeenSince = 0;  // the frame a tappable start/continue button first showed
  std::string _buttonSeen;
  bool _hasLastPosition = false;
  int _stillFrames = 0;
  Vector3 _lastPosition;
  // Shots in a row with a target in sight. A target still in sight after six of them is most
  // likely one no bullet can end (a body already dead): the bot looks past targets for a while.
  int _shotsAtStandingTarget = 0;
  uint64_t _targetsIgnoredUntil = 0;
  bool _targetsIgnored = false;
};

}  // namespace kb::app
