#pragma once
// The saved player values. Each property is one read or write of the preference store at the
// moment it is used: nothing is cached here, so every component sees the same value.
#include <string>

#include "common/Debugger.h"
#include "platform/prefs.h"

namespace AddOns {

class Prefs {
 public:
  Prefs() = delete;

  static constexpr const char* UserLevelKey = "UserLevel";
  static constexpr const char* UserCashKey = "UserCash";
  static constexpr const char* SoundToggleKey = "SoundToggle";
  static constexpr const char* MusicToggleKey = "MusicToggle";
  static constexpr const char* HapticsToggleKey = "HapticsToggle";
  static constexpr const char* TutorialNodeKey = "TutorialNode";
  static constexpr const char* InstallDayKey = "InstallDay";

  // The player's level number: 1 for a new installation, one more per completed level. A stored
  // number below 1 (an old bug, an edited file) plays level 1, said once per run.
  static int UserLev() {
    const int stored = Store().GetInt(UserLevelKey, 1);
    if (stored >= 1) return stored;
    Store().WarnOnce(UserLevelKey, "Saved level " + std::to_string(stored) + " is below 1; playing level 1");
    return 1;
  }
  static void SetUserLev(int value) { Store().SetInt(UserLevelKey, value); }

  // The cash balance, never stored negative.
  static int UserCash() { return Store().GetInt(UserCashKey, 0); }
  static void SetUserCash(int value) {
    if (value < 0) {
      Debugger::LogStatus("UserCash unexpectedly negative");
      value = 0;
    }
    Store().SetInt(UserCashKey, value);
  }

  // Settings toggles: on for a new installation; any stored number other than 1 reads as off.
  static bool SoundsToggle() { return ReadToggle(SoundToggleKey); }
  static void SetSoundsToggle(bool on) { WriteToggle(SoundToggleKey, on); }
  static bool MusicToggle() { return ReadToggle(MusicToggleKey); }
  static void SetMusicToggle(bool on) { WriteToggle(MusicToggleKey, on); }
  static bool HapticsToggle() { return ReadToggle(HapticsToggleKey); }
  static void SetHapticsToggle(bool on) { WriteToggle(HapticsToggleKey, on); }

  static int TutNode() { return Store().GetInt(TutorialNodeKey, 0); }
  static void SetTutNode(int value) { Store().SetInt(TutorialNodeKey, value); }

  // Day of the year of the first launch; 0 until the first launch records it.
  static int InstallDay() { return Store().GetInt(InstallDayKey, 0); }
  static void SetInstallDay(int value) { Store().SetInt(InstallDayKey, value); }

 private:
  static kb::PrefsStore& Store() { return kb::PrefsStore::Instance(); }
  static bool ReadToggle(const char* key) { return Store().GetInt(key, 1) == 1; }
  static void WriteToggle(const char* key, bool on) { Store().SetInt(key, on ? 1 : 0); }
};

}  // namespace AddOns
