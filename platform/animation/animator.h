#pragma once
// An animation controller on an object. It holds a few authored clips; each clip moves the local
// position, rotation and scale of the object itself or of named descendants through keyframes.
// A trigger (by name identifier, see StringToHash) starts the clip that answers to it.
//
// Each frame, after every Update (in the controller's LateUpdate), the controller takes the
// triggers set since the last frame, advances the current clip by the frame's game time × speed
// and writes its pose; then it runs the passes added to it (inverse kinematics, constraints),
// which may adjust that pose. A disabled controller writes nothing; its triggers wait. A clip that
// ends goes on to its `next` clip, loops, or leaves its last pose in place and stops writing.
//
// Hand goals (inverse kinematics): after the passes, each hand with a goal weight above 0 is drawn
// towards its goal position by that weight (a two-bone reach: the hand's parent and grandparent
// turn, the arm's bend kept on its side) and turned towards its goal rotation by the rotation
// weight. The hands are the first active descendants named `leftHand` and `rightHand`; the
// weights stay as set until set again.
//
// Headless the clips run just the same; every trigger set is counted (triggerCount, TriggerCount).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace kb {

class Transform;

enum class AvatarIKGoal { LeftHand, RightHand };

struct TransformKey {
  float time = 0;  // seconds from the clip's start
  Vector3 position;
  Quaternion rotation;  // authored as Euler degrees
  Vector3 scale = Vector3::one();
};
const StructInfo& DescribeStruct(const TransformKey*);

// The keys of one transform: the controller's own object when `path` is empty, else the
// descendant at that path ("Body/Slide"). Only the parts switched on are written.
struct AnimationTrack {
  std::string path;
  bool position = true;
  bool rotation = true;
  bool scale = false;
  std::vector<TransformKey> keys;  // in time order
};
const StructInfo& DescribeStruct(const AnimationTrack*);

struct AnimationClip {
  std::string name;
  std::string trigger;  // the trigger that starts it ("" for none)
  bool loop = false;
  std::string next;  // the clip that follows when it ends ("" for none)
  std::vector<AnimationTrack> tracks;
  float length() const;  // the last key's time over all tracks
};
const StructInfo& DescribeStruct(const AnimationClip*);

class Animator final : public Component {
  KB_COMPONENT(Animator)

 public:
  // ---- authored ----
  std::vector<AnimationClip> clips;
  std::string defaultClip;  // played from the first frame ("" for none)
  float speed = 1.0f;
  std::string leftHand;   // name of the left hand's node ("" for none)
  std::string rightHand;  // name of the right hand's node

  // The identifier of a trigger name: the same name always gives the same number, in every run.
  static int StringToHash(std::string_view name);

  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  // Takes back a trigger set since the last frame.
  void ResetTrigger(int id);
  // Starts a clip by name now (its pose is written at the next LateUpdate); false if none has it.
  bool Play(std::string_view clipName);

  // The clip running, or nullptr (none started, or the last one ended).
  const AnimationClip* currentClip() const;
  float clipTime() const { return _time; }

  // Every trigger set since creation, and how often each one was.
  int triggerCount() const { return _triggerCount; }
  int TriggerCount(int id) const;
  int lastTrigger() const { return _lastTrigger; }

  // Hand goals, world space; weights 0..1.
  void SetIKPosition(AvatarIKGoal goal, Vector3 position);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vector3 GetIKPosition(AvatarIKGoal goal) const { return _goals[Slot(goal)].position; }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return _goals[Slot(goal)].positionWeight; }
  Quaternion GetIKRotation(AvatarIKGoal goal) const { return _goals[Slot(goal)].rotation; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return _goals[Slot(goal)].rotationWeight; }
  // The hand's node, or nullptr when there is none by that name.
  Transform* HandNode(AvatarIKGoal goal);

  // A pass run after the clip's pose has been written, every frame the controller is enabled.
  using Pass = std::function<void(Animator&)>;
  int AddPass(Pass pass);
  void RemovePass(int passId);

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  struct ResolvedTrack {
    size_t track = 0;  // index into the clip's tracks
    Ref<Transform> target;
  };
  int FindClip(std::string_view name) const;
  void StartClip(int clipIndex, float atTime);
  void ResolveTracks();
  void TakeTriggers();
  void Advance(float dt);
  void WritePose();

  struct HandGoal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
    Ref<Transform> node;
  };
  static size_t Slot(AvatarIKGoal goal) { return goal == AvatarIKGoal::LeftHand ? 0 : 1; }
  void ApplyHandGoals();

  HandGoal _goals[2];
  int _current = -1;
  float _time = 0;
  bool _resolved = false;
  std::vector<std::vector<ResolvedTrack>> _tracks;  // per clip
  std::vector<int> _clipTriggers;                   // per clip, the trigger's id (0: none)
  std::vector<int> _pending;                        // triggers since the last frame
  std::vector<std::pair<int, int>> _counts;         // trigger id, times set
  int _triggerCount = 0;
  int _lastTrigger = 0;
  std::vector<std::pair<int, Pass>> _passes;
  int _nextPassId = 1;
};

}  // namespace kb
