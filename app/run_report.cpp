/*
 * Gathers the state of the running game into a JSON report and writes it to a file. BuildReport
 * combines the facts handed in by the caller with values read from the engine and the game's
 * shared instances, so it has to be called while those still hold the run's final state. A part of
 * the game that does not exist is reported as null or 0, which keeps the set of keys the same for
 * every run. RunWatcher works alongside it, frame by frame, and notes the level number as a level
 * manager appears.
 */
#include "app/run_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "enemies/ThugCharacterHandler.h"
#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "gun/BulletHandler.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/engine/whole_file.h"
#include "platform/services/ads/simulated_ad_network.h"
#include "ui/StartButtonTap.h"
#include "ui/UIManager.h"

namespace kb::app {

using nlohmann::ordered_json;

// Reads the saved level once, when the manager changes, so a later change of the saved value while
// the same manager lives does not alter the number. When the manager goes away the number stays,
// but the pointer is cleared, so the next manager counts as new.
void RunWatcher::AfterFrame() {
  const LevelManager* current = LevelManager::instance.Get();
  if (current == _levelManager) return;
  _levelManager = current;
  if (current) _levelNumber = AddOns::Prefs::UserLev();
}

namespace {

// Looks only at direct children of the gun. A bullet has to be flying and active in the hierarchy,
// so inactive ones are not counted.
int BulletsInFlight() {
  const GunController* gun = GunController::instance.Get();
  if (!gun) return 0;
  int flying = 0;
  for (const Transform* child : gun->transform().children()) {
    const auto* bullet = child->gameObject().GetComponent<BulletHandler>();
    if (bullet && bullet->isFlying() && child->gameObject().activeInHierarchy()) ++flying;
  }
  return flying;
}

// Gives null both when there is no level manager and when the state has no name in the enum's
// description.
ordered_json LevelStateName(const LevelManager* levels) {
  if (!levels) return nullptr;
  const std::string* name = DescribeEnum(::LevelState{}).NameOf(static_cast<int>(levels->currentLevelState));
  return name ? ordered_json(*name) : ordered_json(nullptr);
}

// Full-screen ads shown so far by format, as the ad network counts them, and the banner.
ordered_json AdsReport() {
  // The cast gives null for any other kind of ad network, and the counts then read 0.
  const auto* network = dynamic_cast<const ads::SimulatedAdNetwork*>(AdService::Shared().get());
  const auto shown = [network](AdFormat format) { return network ? network->shownCount(format) : 0; };
  ordered_json a;
  a["interstitials_shown"] = shown(AdFormat::Interstitial);
  a["rewarded_shown"] = shown(AdFormat::Rewarded);
  a["app_open_shown"] = shown(AdFormat::AppOpen);
  a["banner_showing"] = AdsManager::bannerShowing;
  return a;
}

}  // namespace

std::string BuildReport(const RunFacts& facts) {
  Engine& engine = Engine::Current();
  const LevelManager* levels = LevelManager::instance.Get();
  const GunController* gun = GunController::instance.Get();
  ordered_json report;
  report["frames"] = facts.frames;
  report["game_seconds"] = engine.clock().time;
  report["wall_seconds"] = facts.wallSeconds;
  report["start_frame"] = facts.startFrame ? ordered_json(*facts.startFrame) : ordered_json(nullptr);
  report["level_number"] = facts.levelNumber;
  report["saved_level"] = AddOns::Prefs::UserLev();
  report["level_index"] = levels ? levels->currentLevelPrefab() : 0;
  report["level_state"] = LevelStateName(levels);
  if (gun && gun->gunTr) {
    const Vector3 p = gun->gunTr->position();
    report["gun_position"] = {p.x, p.y, p.z};
  } else {
    report["gun_position"] = nullptr;
  }
  // The barrel's firing angle as the gun measures it: 0 along the course, 90 up, 180 back.
  if (gun && gun->firingPoint) {
    const Vector3 f = gun->firingPoint->forward();
    // Measured in the y-z plane, ignoring x; 57.29578 converts radians to degrees. atan2 gives
    // -180 to 180, so negative angles are moved up by a full turn: a barrel pointing straight down
    // gives -90, reported as 270.
    double angle = std::atan2(f.y, f.z) * 57.29578;
    report["gun_barrel_angle"] = angle < 0 ? angle + 360 : angle;
  } else {
    report["gun_barrel_angle"] = nullptr;
  }
  report["shots"] = GunController::ShotsFiredSinceLaunch();
  report["bullets_in_flight"] = BulletsInFlight();
  report["ads"] = AdsReport();
  report["kills"] = ThugCharacterHandler::KillsSinceLaunch();
  report["cash_per_level"] = UIManager::Instance ? UIManager::Instance->cashPerLevel : 0;
  report["multiplier"] = levels ? levels->completedMultiplier() : 0;
  const std::optional<std::string> panel = OpenPanelName();
  report["panel"] = panel ? ordered_json(*panel) : ordered_json(nullptr);
  return report.dump(2) + "\n";
}

// `error` may be null when the caller needs no message, and it is left untouched on success.
bool WriteReport(const std::filesystem::path& file, const std::string& json, std::string* error) {
  const std::string why = WriteWholeFile(file, json);
  if (why.empty()) return true;
  if (error) *error = "cannot write " + file.string() + ": " + why;
  return false;
}

}  // namespace kb::app
