#include "app/bot/autoplay_bot.h"

#include <algorithm>
#include <cctype>

#include "platform/input.h"

namespace kb::app {
namespace {

constexpr int kFinger = 0;
constexpr int kRestingFrames = 20;
constexpr float kHighestTargetShot = 12.0f;  // metres above the course
constexpr int kShotsBeforeGivingUpOnATarget = 6;
constexpr uint64_t kFramesLookingPastTargets = 180;

bool IsPlayButton(const std::string& name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("start") != std::string::npos || lower.find("continue") != std::string::npos;
}

}  // namespace

AutoplayBot::AutoplayBot(BotStyle style) : _style(style) {}

void AutoplayBot::Tap(Vector2 point, uint64_t /*frame*/) {
  Input::PointerDown(kFinger, point);
  _fingerDown = true;
  _fingerAt = point;
}

void AutoplayBot::BeforeFrame(uint64_t frame) {
  // A tap is one frame down; the finger lifts before the next.
  if (_fingerDown) {
    Input::PointerUp(kFinger, _fingerAt);
    _fingerDown = false;
    return;
  }
  if (frame % static_cast<uint64_t>(std::max(1, _style.glanceFrames)) == 0) PressButtons(frame);
  if (_fingerDown) return;

  // Until the gun may fire again only the gun's own place matters: the look down and along the
  // barrel (the costly part) waits for a frame when a shot could follow.
  const bool mayShoot = frame >= _lastShotFrame + static_cast<uint64_t>(_style.framesBetweenShots);
  const SceneView view = LookAtScene(mayShoot);
  _targetsIgnored = frame < _targetsIgnoredUntil;
  const bool shoot = mayShoot && WantsToShoot(view);
  if (view.hasGun) {
    const bool still = _hasLastPosition && (view.gunPosition - _lastPosition).magnitude() < 1e-3f;
    _stillFrames = still ? _stillFrames + 1 : 0;
    _lastPosition = view.gunPosition;
    _hasLastPosition = true;
  }
  if (!shoot) return;
  const std::optional<Vector2> point = FreeScreenPoint();
  if (!point) return;
  Tap(*point, frame);
  _lastShotFrame = frame;
  ++_shotTaps;
  const bool atTarget = !_targetsIgnored && view.inSight == InSight::Target;
  _shotsAtStandingTarget = atTarget ? _shotsAtStandingTarget + 1 : 0;
  if (_shotsAtStandingTarget >= kShotsBeforeGivingUpOnATarget) {
    _shotsAtStandingTarget = 0;
    _targetsIgnoredUntil = frame + kFramesLookingPastTargets;
  }
}

void AutoplayBot::PressButtons(uint64_t frame) {
  for (const ButtonView& button : TappableButtons()) {
    if (!IsPlayButton(button.name)) continue;
    if (_buttonSeen != button.name) {
      _buttonSeen = button.name;
      _buttonSeenSince = frame;
    }
    if (frame < _buttonSeenSince + static_cast<uint64_t>(_style.reactionFrames)) return;
    Tap(button.centre, frame);
    _buttonSeen.clear();
    ++_buttonTaps;
    return;
  }
  _buttonSeen.clear();
}

bool AutoplayBot::WantsToShoot(const SceneView& view) const {
  if (!view.hasGun || view.timeScale < 1.0f) return false;
  if (view.inSight == InSight::Multiplier) return true;
  // A target below a gun already high over the course is not worth the climb each shot gives.
  const bool high = view.overGround && view.height > kHighestTargetShot;
  if (view.inSight == InSight::Target && view.sightDistance < _style.targetRange && !high && !_targetsIgnored)
    return true;
  if (!view.hasCourse) return false;
  const bool falling = _hasLastPosition && view.gunPosition.y < _lastPosition.y;
  // Lying still, on the course or on something caught over a gap: any shot lifts it off again,
  // whichever way it points.
  if (_stillFrames >= kRestingFrames) return true;
  if (view.kick.z < _style.forwardKick) return false;
  // Over a gap or past the course there is nothing to hold on to: only stop a fall.
  if (!view.overGround) return falling && view.kick.y > 0.0f;
  const bool wantsLift =
      view.height < _style.cruiseHeight || (falling && view.height < 2.0f * _style.cruiseHeight);
  if (!wantsLift) return false;
  // Near the finish the gun should hover and aim, not fly past the stack.
  const bool nearFinish = view.gunPosition.z > view.finishZ - _style.finishApproach;
  return !nearFinish || view.height < _style.cruiseHeight * 0.5f;
}

}  // namespace kb::app
