#include "ui/UIManager.h"

kb::Ref<UIManager> UIManager::Instance;

KB_REGISTER(UIManager, s) {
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
