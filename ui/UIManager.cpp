/*
 * Runs the interface of one loaded scene: it shows the level, balance and progress, switches
 * between menu, play and reward panel, and keeps the player's settings. Authored click actions and
 * the game code call its registered operations; from LevelCompleted the path goes through
 * ContinueRewardPanel and the cash animation to CashCollectionCompleted, which reloads the scene.
 * The balance and the settings live in Prefs and outlast that reload, while the reward, the paid
 * flag and the held inversions belong to the instance.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "common/NumberLocale.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "ui/CurrencyCollector.h"
#include "ui/PanelManager.h"

using AddOns::Prefs;

kb::Ref<UIManager> UIManager::Instance;
bool UIManager::DisplayingSplashScreen = false;
// Both settings start on until the interface reads the store.
bool UIManager::SoundAllowed = true;
bool UIManager::HapticsAllowed = true;

// These strings are the names by which scene data binds to members. StartButtonTap also looks for
// "StartGameplay" by its text, so renaming an operation here must be matched there and in the
// authored bindings.
KB_REGISTER(UIManager, s) {
  s.Field("mainCanvas", &UIManager::mainCanvas);
  s.Field("versionText", &UIManager::versionText);
  s.Field("cashCountText", &UIManager::cashCountText);
  s.Field("levelCountText", &UIManager::levelCountText);
  s.Field("rewardCashCounterText", &UIManager::rewardCashCounterText);
  s.Field("levelRewardText", &UIManager::levelRewardText);
  s.Field("rewardMultiplierText", &UIManager::rewardMultiplierText);
  s.Field("toggleOnSprite", &UIManager::toggleOnSprite);
  s.Field("toggleOffSprite", &UIManager::toggleOffSprite);
  s.Field("toggleButtons", &UIManager::toggleButtons);
  s.Field("splashScreenGameObject", &UIManager::splashScreenGameObject);
  s.Field("gameplayMenu", &UIManager::gameplayMenu);
  s.Field("levelProgressBar", &UIManager::levelProgressBar);
  s.Field("gameplayPanel", &UIManager::gameplayPanel);
  s.Field("levelProgressFillRT", &UIManager::levelProgressFillRT);
  s.Field("currencyCollector", &UIManager::currencyCollector);
  s.Field("levelCompletePanel", &UIManager::levelCompletePanel);
  s.Field("cashPerLevel", &UIManager::cashPerLevel);
  s.Operation("LevelLoaded", &UIManager::LevelLoaded);
  s.Operation("StartGameplay", &UIManager::StartGameplay);
  s.Operation("LevelCompleted", &UIManager::LevelCompleted);
  s.Operation("ContinueRewardPanel", &UIManager::ContinueRewardPanel);
  s.Operation("CashCollectionCompleted", &UIManager::CashCollectionCompleted);
  s.Operation("LevelFailed", &UIManager::LevelFailed);
  s.Operation("AddUpdate_CashCount", &UIManager::AddUpdate_CashCount);
  s.Operation("SoundToggle", &UIManager::SoundToggle);
  s.Operation("MusicToggle", &UIManager::MusicToggle);
  s.Operation("HapticsToggle", &UIManager::HapticsToggle);
  s.Operation("Feedback", &UIManager::Feedback);
  s.Operation("SplashScreenEnded", &UIManager::SplashScreenEnded);
}

namespace {

// Counted in real seconds since the program started, so a reload later in the run brings no splash
// back.
constexpr float kSplashWindowSeconds = 8.0f;

void SetText(const kb::Ref<kb::Text>& label, std::string text) {
  if (label) label->text = std::move(text);
}

void SetShown(const kb::Ref<kb::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// A plain address only: it becomes part of a link handed to the desktop.
bool IsPlainEmailAddress(const std::string& a) {
  // Requires exactly one @ with something on both sides: "a@b" passes, while "@b", "a@" and
  // "a@b@c" do not.
  const auto at = a.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
    return false;
  // Characters such as '?', '&' and spaces are refused because they would alter the structure of
  // the mailto link. The parameter is unsigned char because std::isalnum is undefined for negative
  // values.
  return std::all_of(a.begin(), a.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-' || c == '@';
  });
}

}  // namespace

std::string UIManager::SupportEmail() {
  const auto& sections = kb::Engine::Current().settings().sections;
  const auto it = sections.find("supportEmail");
  if (it == sections.end()) {
    kb::Log::Error("assets/settings/project.json: /supportEmail: missing; the feedback link has no address");
    return {};
  }
  // The section is raw JSON text. With exceptions switched off, malformed text gives a discarded
  // value, which is not a string and so ends in the error below.
  const nlohmann::json value = nlohmann::json::parse(it->second, nullptr, false);
  if (!value.is_string() || !IsPlainEmailAddress(value.get<std::string>())) {
    kb::Log::Error("assets/settings/project.json: /supportEmail: expected an e-mail address");
    return {};
  }
  return value.get<std::string>();
}

void UIManager::Awake() {
  kb::Application::SetTargetFrameRate(60);
  SetShown(splashScreenGameObject, true);
  Instance = this;
  // Every setting begins as the inverse of its stored value, in memory only. The click that Start
  // invokes on each toggle button cancels this, so the ordinary toggle code also sets the sprites
  // and flags at launch.
  _heldInversion = {true, true, true};
  if (kb::Time::realtimeSinceStartup() >= kSplashWindowSeconds) SetShown(splashScreenGameObject, false);
  // Read back only after the overlay has been shown or hidden above; without an overlay the flag
  // is false.
  DisplayingSplashScreen = splashScreenGameObject && splashScreenGameObject->activeSelf();
  // The authored position is the empty end of the bar, and must be taken before LevelProgressFill
  // first moves it.
  if (levelProgressFillRT) _levelFillStartingX = levelProgressFillRT->anchoredPosition.x;
}

void UIManager::Start() {
  // Each button must be listed once: a second click in this pass would flip and save the setting,
  // and a setting left out keeps its held inversion until its first tap.
  for (const kb::Ref<kb::Button>& button : toggleButtons)
    if (button) button->onClick.Invoke();
  SetText(versionText, "Version: " + kb::Application::version());
  // Adding zero leaves the balance alone and fills in its label.
  AddUpdate_CashCount(0);
  AdsManager::ShowAndAllowBanner();
}

void UIManager::Update() {
  LevelManager* level = LevelManager::instance.Get();
  if (level && level->currentLevelState == LevelState::InPlay && GameManager::Instance)
    LevelProgressFill(GameManager::Instance->DistanceCovered());
}

void UIManager::LevelProgressFill(float p) {
  if (!levelProgressFillRT) return;
  p = std::clamp(p, 0.0f, 1.0f);
  const kb::Vector2 at = levelProgressFillRT->anchoredPosition;
  // Interpolates from the starting x to 0: from -700, a progress of 0.25 gives -525.
  levelProgressFillRT->SetAnchoredPosition({_levelFillStartingX + p * (0.0f - _levelFillStartingX), at.y});
}

void UIManager::LevelLoaded() {
  SetText(levelCountText, "Level: " + std::to_string(Prefs::UserLev()));
  SetShown(levelProgressBar, false);
  SetShown(gameplayMenu, true);
  LevelProgressFill(0.0f);
}

void UIManager::StartGameplay() {
  SetShown(gameplayMenu, false);
  SetShown(levelProgressBar, true);
  if (LevelManager::instance) LevelManager::instance->StartLevelPlay();
  if (GameManager::Instance) GameManager::Instance->StartGameplay();
}

void UIManager::LevelCompleted(int multiplier) {
  // Adds to the sum the kills have built up, so this must run once per level; a second call would
  // add the level reward again.
  cashPerLevel += GameManager::Instance ? GameManager::Instance->levelCashReward : 0;
  _currentLevelRewardMultiplier = multiplier;
  // Shows the balance before the reward, which ContinueRewardPanel then replaces with the new one.
  SetText(rewardCashCounterText, std::to_string(Prefs::UserCash()));
  SetText(levelRewardText, std::to_string(cashPerLevel));
  SetText(rewardMultiplierText, "x" + std::to_string(multiplier));
  SetShown(gameplayPanel, false);
  if (levelCompletePanel) levelCompletePanel->OpenPanel();
}

void UIManager::ContinueRewardPanel() {
  // The reward is paid once per level, however often continue is pressed.
  if (_rewardPaid) return;
  // The flag is never cleared here; the next level gets a fresh one with the instance its scene
  // load creates.
  _rewardPaid = true;
  if (currencyCollector) currencyCollector->Collect();
  // Multiplied in 64 bits, so a large product is clamped to the int range instead of overflowing.
  // The sum is saved in this same call, without waiting for the animation.
  const long long reward = static_cast<long long>(cashPerLevel) * _currentLevelRewardMultiplier;
  AddUpdate_CashCount(static_cast<int>(std::clamp<long long>(reward, INT_MIN, INT_MAX)));
  SetText(rewardCashCounterText, std::to_string(Prefs::UserCash()));
}

void UIManager::AddUpdate_CashCount(int count) {
  // Wide enough that a huge balance saturates instead of wrapping round to a negative one.
  const long long total =
      std::clamp<long long>(static_cast<long long>(Prefs::UserCash()) + count, INT_MIN, INT_MAX);
  SetText(cashCountText, AddOns::ToGroupedText(total));
  Prefs::SetUserCash(static_cast<int>(total));
}

void UIManager::CashCollectionCompleted() {
  AdsManager::PlayInterstitialAd();
  // The scene is reloaded by a delayed call, 0.2 s later, so the caller's event finishes before
  // the scene goes.
  Invoke("ReloadLevel", 0.2f, [this] { ReloadLevel(); });
}

void UIManager::ReloadLevel() {
  kb::SceneManager::LoadScene(0);
}

void UIManager::LevelFailed() {
  kb::Log::Info("UI Level Failed");
}

void UIManager::ShowToggle(kb::Image* toggleImage, bool wasOn) {
  // Takes the state before the flip, hence the off sprite for a setting that was on.
  if (toggleImage) toggleImage->sprite = wasOn ? toggleOffSprite : toggleOnSprite;
}

// The state on display is the stored value, inverted while held. Stored on and held: it counts as
// off, nothing is saved, and the result is on. Stored on and not held: it counts as on, off is
// saved, and the result is off. Clearing the held flag, passed by reference, makes each later call
// an ordinary flip.
bool UIManager::FlipSetting(kb::Image* toggleImage, bool stored, bool& held, void (*save)(bool)) {
  const bool wasOn = stored != held;
  // Undoing the held inversion leads back to the stored value: nothing to write.
  if (!held) save(!wasOn);
  held = false;
  ShowToggle(toggleImage, wasOn);
  return !wasOn;
}

void UIManager::SoundToggle(kb::Image* toggleImage) {
  SoundAllowed =
      FlipSetting(toggleImage, Prefs::SoundsToggle(), _heldInversion.sound, &Prefs::SetSoundsToggle);
}

void UIManager::MusicToggle(kb::Image* toggleImage) {
  // The result is dropped because, unlike sound and haptics, music has no static flag here to
  // update.
  FlipSetting(toggleImage, Prefs::MusicToggle(), _heldInversion.music, &Prefs::SetMusicToggle);
}

void UIManager::HapticsToggle(kb::Image* toggleImage) {
  HapticsAllowed =
      FlipSetting(toggleImage, Prefs::HapticsToggle(), _heldInversion.haptics, &Prefs::SetHapticsToggle);
}

void UIManager::Feedback() {
  const std::string address = SupportEmail();
  if (address.empty()) return;
  kb::Application::OpenURL("mailto:" + address + "?subject=&body=");
}

void UIManager::SplashScreenEnded() {
  DisplayingSplashScreen = false;
}
