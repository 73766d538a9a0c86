#pragma once
// The play session of one level: frame rate, level loading, the gun and the camera that follows
// it, slow motion, level progress, the drop out of the course and the reload after a failure.
#include <string>

#include "platform/engine.h"

class GunController;

class GameManager : public kb::Component {
  KB_COMPONENT(GameManager)

 public:
  // The live session; set on creation, never cleared (it reads as destroyed after a reload).
  static kb::Ref<GameManager> Instance;

  kb::Ref<GunController> currentGunController;
  float heightToUnfollowCamTarget = 0.0f;  // below this world height the gun has dropped
  float slowestTimeScale = 0.3f;
  float toggleSlowMotionMaxTime = 1.5f;  // real seconds
  float bulletDestroyDistance = 0.0f;
  kb::Ref<kb::Transform> bulletPoolContainer;
  kb::Ref<kb::Transform> brokenPiecesContainer;
  kb::LayerMask characterLayerMask;
  int levelCashReward = 10;

  // The camera of the session, taken on the first frame; null before that or without a session.
  static kb::Camera* MainCamera();
  // Where loose pieces and dropped weapons go; null (the scene root) without a session.
  static kb::Transform* BrokenPiecesContainer();

  // Adopts the gun: it may not fire yet, and the camera starts following its body.
  void InitializeGun(GunController& gunController);
  // The player started: the gun may fire, and fires its opening shot.
  void StartGameplay();
  // The level was won: the gun stops firing.
  void LevelCompleted();
  // The course now runs between these two world positions.
  void LevelLoaded(kb::Vector3 startingPos, kb::Vector3 endingPos);

  // Slow motion on or off: time scale, physics step and largest frame step change together.
  void SetToggleTimeSlowMotion(bool value);
  // 0 at the starting block's centre, 1 at the ending block's, not clamped; 0 for a course of
  // no length (an empty bar) or without a gun.
  float DistanceCovered() const;

  static void ShowAndroidToast(const std::string& message);

  bool camIsFollowing() const { return _camIsFollowing; }
  bool slowMotioning() const { return _slowMotioning; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SetFollowingCameraTarget(kb::Transform* node);
  void GunDropped();
  void ReloadLevel();

  bool _camIsFollowing = false;
  bool _slowMotioning = false;
  kb::Ref<kb::Camera> _mainCamera;
  float _totalCurrentLevelDistance = 0.0f;
  kb::Vector3 _currentLevelEndingPos;
  float _lastSlowMotionToggledAt = 0.0f;  // real time
};
