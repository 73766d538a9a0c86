#pragma once
// The interface of a level: HUD, pre-play menu, reward panel, settings.
//
// What is here are the three notifications that the level flow sends and the flags other
// subsystems read; the screens they drive are built on top of this by the interface itself.
#include "platform/engine.h"

class UIManager : public kb::Component {
  KB_COMPONENT(UIManager)

 public:
  static kb::Ref<UIManager> Instance;

  // True while the start-up splash screen covers the game.
  static bool DisplayingSplashScreen;
  // The player's sound and vibration settings, mirrored from the preference store.
  static bool SoundAllowed;
  static bool HapticsAllowed;

  // The level's cash so far (kills and the level reward), before the multiplier.
  int cashPerLevel = 0;

  // A level was assembled: the pre-play menu for it.
  void LevelLoaded();
  // The level was won with this multiplier: the reward panel.
  void LevelCompleted(int multiplier);
  // The gun dropped out of a level in play. The reload is the session's, not the interface's.
  void LevelFailed();

 protected:
  void Awake() override;
};
