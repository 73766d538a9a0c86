#pragma once
// The interface of a level: HUD (level number, cash counter, progress bar), pre-play menu,
// reward panel, settings toggles, version label and feedback link; and the end of a won level:
// reward, cash animation, interstitial request, reload.
//
// Creation inverts the three stored settings and the first frame clicks each toggle button
// once, which inverts them back and, on the way, gives each toggle its sprite and sets the
// flags below from the store. The splash shows only when the scene is made within 8 s of the
// application's start.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class CurrencyCollector;
class PanelManager;

class UIManager : public kb::Component {
  KB_COMPONENT(UIManager)

 public:
  static kb::Ref<UIManager> Instance;

  kb::Ref<kb::Canvas> mainCanvas;
  // True while the start-up splash screen covers the game.
  static bool DisplayingSplashScreen;
  kb::Ref<kb::Text> versionText;
  kb::Ref<kb::Text> cashCountText;
  kb::Ref<kb::Text> levelCountText;
  kb::Ref<kb::Text> rewardCashCounterText;
  kb::Ref<kb::Text> levelRewardText;
  kb::Ref<kb::Text> rewardMultiplierText;
  std::string toggleOnSprite;
  std::string toggleOffSprite;
  std::vector<kb::Ref<kb::Button>> toggleButtons;
  kb::Ref<kb::GameObject> splashScreenGameObject;
  kb::Ref<kb::GameObject> gameplayMenu;
  kb::Ref<kb::GameObject> levelProgressBar;
  kb::Ref<kb::GameObject> gameplayPanel;
  kb::Ref<kb::RectTransform> levelProgressFillRT;
  kb::Ref<CurrencyCollector> currencyCollector;
  kb::Ref<PanelManager> levelCompletePanel;
  // The level's cash so far (kills and the level reward), before the multiplier.
  int cashPerLevel = 0;
  // The player's sound and vibration settings, mirrored from the preference store.
  static bool SoundAllowed;
  static bool HapticsAllowed;

  // A level was assembled: the pre-play menu for it.
  void LevelLoaded();
  // The start button: the level starts.
  void StartGameplay();
  // The level was won with this multiplier: the reward panel.
  void LevelCompleted(int multiplier);
  // The continue button: the reward is saved (once per level) and the cash flies.
  void ContinueRewardPanel();
  // The collector's icons have all arrived: an interstitial is asked for, and the scene
  // reloads 0.2 s of game time later.
  void CashCollectionCompleted();
  // The gun dropped out of a level in play. The reload is the session's, not the interface's.
  void LevelFailed();
  // Adds to the saved balance and shows it on the HUD.
  void AddUpdate_CashCount(int count);
  void SoundToggle(kb::Image* toggleImage);
  void MusicToggle(kb::Image* toggleImage);
  void HapticsToggle(kb::Image* toggleImage);
  // Opens a blank mail to the support address.
  void Feedback();
  void SplashScreenEnded();

  // The progress bar: 0 empty (the fill's authored place), 1 full (the fill at x = 0), clamped.
  void LevelProgressFill(float p);

  int currentLevelRewardMultiplier() const { return _currentLevelRewardMultiplier; }
  // The support address of the feedback link (a setting), "" when none is set or it is unusable.
  static std::string SupportEmail();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ReloadLevel();
  void ShowToggle(kb::Image* toggleImage, bool wasOn);
  // One click of a settings toggle; returns the setting's new value. `held`: creation's
  // inversion of this setting, not undone yet.
  bool FlipSetting(kb::Image* toggleImage, bool stored, bool& held, void (*save)(bool));

  // Creation inverts the three settings and the first frame's toggle clicks invert them back.
  // The inversion is held here and never reaches the store: a run that ends between the two
  // (the last frame, a kill) leaves the player's settings as they were.
  struct HeldInversion {
    bool sound = false, music = false, haptics = false;
  };
  HeldInversion _heldInversion;

  float _levelFillStartingX = 0.0f;
  int _currentLevelRewardMultiplier = 0;
  bool _rewardPaid = false;
};
