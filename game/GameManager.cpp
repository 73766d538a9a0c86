/*
 * Ties the gun, the camera and the state of the level together for one play session. InitializeGun
 * adopts a gun and holds its fire until StartGameplay, while LevelManager::LoadLevel passes in the
 * two ends of the course, from which progress is measured. Update then watches for a gun below the
 * drop height and for slow motion that has run its time. A drop during play fails the level and
 * schedules a reload of scene 0.
 */
#include "game/GameManager.h"

#include "ads/AdsManager.h"
#include "common/Extensions.h"
#include "game/LevelManager.h"
#include "gun/CameraController.h"
#include "gun/GunController.h"
#include "platform/android.h"
#include "platform/effects.h"
#include "ui/UIManager.h"

kb::Ref<GameManager> GameManager::Instance;

KB_REGISTER(GameManager, s) {
  s.Field("heightToUnfollowCamTarget", &GameManager::heightToUnfollowCamTarget);
  s.Field("slowestTimeScale", &GameManager::slowestTimeScale);
  s.Field("toggleSlowMotionMaxTime", &GameManager::toggleSlowMotionMaxTime);
  s.Field("bulletDestroyDistance", &GameManager::bulletDestroyDistance);
  s.Field("bulletPoolContainer", &GameManager::bulletPoolContainer);
  s.Field("brokenPiecesContainer", &GameManager::brokenPiecesContainer);
  s.Field("characterLayerMask", &GameManager::characterLayerMask);
  s.Field("levelCashReward", &GameManager::levelCashReward);
  s.Operation("StartGameplay", &GameManager::StartGameplay);
}

void GameManager::Awake() {
  Instance = this;
}

void GameManager::Start() {
  kb::Application::SetTargetFrameRate(60);
  if (LevelManager::instance)
    LevelManager::instance->LoadCurrentLevel();
  else
    kb::Log::Error("GameManager: the scene has no LevelManager, so no level is assembled");
  _mainCamera = kb::Camera::main();
}

kb::Camera* GameManager::MainCamera() {
  return Instance ? Instance->_mainCamera.Get() : nullptr;
}

kb::Transform* GameManager::BrokenPiecesContainer() {
  return Instance ? Instance->brokenPiecesContainer.Get() : nullptr;
}

void GameManager::InitializeGun(GunController& gunController) {
  currentGunController = gunController;
  gunController.canFire = false;
  if (CameraController::inst) CameraController::inst->offset = gunController.camPosOffset;
  SetFollowingCameraTarget(gunController.gunTr.Get());
}

// A null node ends the following. The flag it clears also gates the drop check in Update, so one
// fall is handled once rather than on every frame.
void GameManager::SetFollowingCameraTarget(kb::Transform* node) {
  _camIsFollowing = node != nullptr;
  if (CameraController::inst) CameraController::inst->target = node;
  kb::FeedbackCues::SetSubject(node);
}

void GameManager::StartGameplay() {
  if (!currentGunController) return;
  currentGunController->canFire = true;
  currentGunController->Fire();
}

// The Ended state matters beyond this call: it keeps the end of slow motion from handing fire
// back, and a later fall of the gun from counting as a failure.
void GameManager::LevelCompleted() {
  if (currentGunController) currentGunController->canFire = false;
  if (LevelManager::instance) LevelManager::instance->currentLevelState = LevelState::Ended;
}

void GameManager::LevelLoaded(kb::Vector3 startingPos, kb::Vector3 endingPos) {
  _totalCurrentLevelDistance = (startingPos - endingPos).magnitude();
  _currentLevelEndingPos = endingPos;
}

void GameManager::SetToggleTimeSlowMotion(bool value) {
  // Asking again for slow motion while it runs must not restart its timer, or repeated requests
  // could stretch it past the limit.
  if (value == _slowMotioning) return;
  float timeScale = 1.0f;
  if (value) {
    // Real time, because game time itself slows: at a scale of 0.3, a limit of 1.5 game seconds
    // would last 5 real ones.
    _lastSlowMotionToggledAt = kb::Time::realtimeSinceStartup();
    if (currentGunController) currentGunController->canFire = false;
    timeScale = slowestTimeScale;
  } else if (currentGunController && LevelManager::instance &&
             LevelManager::instance->currentLevelState == LevelState::InPlay) {
    // Only a level in play gives the gun its fire back: not one already won behind the
    // reward panel, nor one not yet started.
    currentGunController->canFire = true;
  }
  _slowMotioning = value;
  kb::Time::SetTimeScale(timeScale);
  // Steps shrink with the time scale, so physics keeps 100 steps per real second.
  const float s = kb::Time::timeScale();
  // At a time scale of 0.3 the physics step is 0.003 and the largest frame step 0.045; at normal
  // speed they are 0.01 and 0.15.
  kb::Time::SetFixedDeltaTime(s * 0.01f);
  kb::Time::SetMaximumDeltaTime(s * 0.15f);
}

float GameManager::DistanceCovered() const {
  if (_totalCurrentLevelDistance == 0.0f || !currentGunController || !currentGunController->gunTr)
    return 0.0f;
  const kb::Vector3 p = currentGunController->gunTr->position();
  // Straight-line distance to the ending block: on a course 200 long, a gun 50 away from it gives
  // 1 - 50/200 = 0.75. Flying past the end lowers the value again.
  return 1.0f - (p - _currentLevelEndingPos).magnitude() / _totalCurrentLevelDistance;
}

void GameManager::Update() {
  if (_camIsFollowing && currentGunController && currentGunController->gunTr &&
      currentGunController->gunTr->position().y < heightToUnfollowCamTarget)
    GunDropped();
  if (_slowMotioning &&
      kb::Time::realtimeSinceStartup() - _lastSlowMotionToggledAt >= toggleSlowMotionMaxTime)
    SetToggleTimeSlowMotion(false);
}

void GameManager::GunDropped() {
  // The camera lets go even when the level is already won; only the failure and reload below need
  // a level in play.
  SetFollowingCameraTarget(nullptr);
  if (!LevelManager::instance || LevelManager::instance->currentLevelState != LevelState::InPlay) return;
  LevelManager::instance->LevelFailed();
  if (UIManager::Instance) UIManager::Instance->LevelFailed();
  kb::FeedbackCues::Dropped();  // the window flashes its edges red
  Invoke("ReloadLevel", 1.0f, [this] { ReloadLevel(); });
}

void GameManager::ReloadLevel() {
  // The advertisement is not waited for: the controller outlives the reload.
  AdsManager::PlayInterstitialAd();
  kb::SceneManager::LoadScene(0);
}

void GameManager::ShowAndroidToast(const std::string& message) {
  if (AddOns::Extensions::IsDevelopmentMode()) {
    kb::Log::Info("ANDROID TOAST: " + message);
    return;
  }
  kb::Android::ShowToast(message);
}
