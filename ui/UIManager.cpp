#include "ui/UIManager.h"

kb::Ref<UIManager> UIManager::Instance;
bool UIManager::DisplayingSplashScreen = false;
// Both settings start on until the interface reads the store.
bool UIManager::SoundAllowed = true;
bool UIManager::HapticsAllowed = true;

KB_REGISTER(UIManager, s) {
  s.Field("cashPerLevel", &UIManager::cashPerLevel);
  s.Operation("LevelLoaded", &UIManager::LevelLoaded);
  s.Operation("LevelFailed", &UIManager::LevelFailed);
}

void UIManager::Awake() {
  Instance = this;
}

void UIManager::LevelLoaded() {
  // The pre-play menu is the interface's own; nothing to show until its screens exist.
}

void UIManager::LevelCompleted(int /*multiplier*/) {
  // The reward panel is the interface's own; nothing to open until its screens exist.
}

void UIManager::LevelFailed() {
  kb::Log::Info("UI Level Failed");
}
