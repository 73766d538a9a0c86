// The animation controller's hand goals: a two-bone reach of each hand towards its goal.
#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/engine/game_object.h"

namespace kb {

namespace {

// Searches depth first, testing a child before its descendants. An inactive child hides its whole
// subtree, and `under` itself is not tested.
Transform* FindActive(Transform& under, const std::string& name) {
  for (Transform* child : under.children()) {
    if (!child->gameObject().activeSelf()) continue;
    if (child->gameObject().name() == name) return child;
    if (Transform* found = FindActive(*child, name)) return found;
  }
  return nullptr;
}

// Turns the hand's grandparent (upper arm) and parent (forearm) so that the hand reaches
// `target`, as near as the two bones allow, bending on the side the elbow bends now.
void Reach(Transform& hand, Vector3 target) {
  Transform* lower = hand.parent();
  Transform* upper = lower ? lower->parent() : nullptr;
  // Without two ancestors there is no arm to bend, and the hand stays where it is.
  if (!upper) return;
  const Vector3 s = upper->position(), e = lower->position(), h = hand.position();
  const float a = (e - s).magnitude(), b = (h - e).magnitude();
  const Vector3 toTarget = target - s;
  // A bone of no length, or a target at the shoulder, gives no direction to work with.
  if (a < 1e-5f || b < 1e-5f || toTarget.magnitude() < 1e-5f) return;
  // Keeps the triangle solvable: bones of 0.3 and 0.25 reach from about 0.05 to 0.55, so a target
  // 0.9 away is solved at 0.5499.
  const float d = std::clamp(toTarget.magnitude(), std::abs(a - b) + 1e-4f, a + b - 1e-4f);
  const Vector3 dir = toTarget.normalized();
  // The part of the upper bone square to the target line is the side the elbow bends to. It
  // vanishes when the bone lies along that line, hence the two substitutes.
  Vector3 side = (e - s) - dir * Vector3::Dot(e - s, dir);
  if (side.magnitude() < 1e-5f) side = Vector3::Cross(dir, upper->right());
  if (side.magnitude() < 1e-5f) side = Vector3::Cross(dir, Vector3::forward());
  side = side.normalized();
  // Law of cosines: a = 3, b = 4, d = 5 gives 18 / 30 = 0.6, so the elbow lies 1.8 along the line
  // and 2.4 to the side.
  const float cosAtShoulder = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
  const Vector3 elbow =
      s + dir * (a * cosAtShoulder) + side * (a * std::sqrt(1 - cosAtShoulder * cosAtShoulder));
  upper->SetRotation(Quaternion::FromToRotation(e - s, elbow - s) * upper->rotation());
  // Turning the upper arm has moved both nodes, so their positions are read again before the
  // forearm is aimed.
  const Vector3 e2 = lower->position(), h2 = hand.position();
  lower->SetRotation(Quaternion::FromToRotation(h2 - e2, target - e2) * lower->rotation());
}

}  // namespace

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
  _goals[Slot(goal)].position = position;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  // Clamped on entry, so a weight of 1.5 is stored and read back as 1.
  _goals[Slot(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
  _goals[Slot(goal)].rotation = rotation;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  _goals[Slot(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}

Transform* Animator::HandNode(AvatarIKGoal goal) {
  HandGoal& g = _goals[Slot(goal)];
  const std::string& name = goal == AvatarIKGoal::LeftHand ? leftHand : rightHand;
  if (name.empty()) return nullptr;
  // A look switched off or on since: the hand of the active one.
  Transform* node = g.node.Get();
  // The found node is kept between calls and searched for again once it is gone or inactive,
  // itself or through an ancestor.
  if (!node || !node->gameObject().activeInHierarchy()) {
    node = FindActive(transform(), name);
    g.node = node;
  }
  return node;
}

void Animator::ApplyHandGoals() {
  for (AvatarIKGoal goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    const HandGoal& g = _goals[Slot(goal)];
    if (g.positionWeight <= 0 && g.rotationWeight <= 0) continue;
    Transform* hand = HandNode(goal);
    if (!hand) continue;
    if (g.positionWeight > 0) Reach(*hand, Vector3::Lerp(hand->position(), g.position, g.positionWeight));
    // Comes after the reach, since turning the arm bones also turns the hand below them.
    if (g.rotationWeight > 0)
      hand->SetRotation(Quaternion::Slerp(hand->rotation(), g.rotation, g.rotationWeight));
  }
}

}  // namespace kb
