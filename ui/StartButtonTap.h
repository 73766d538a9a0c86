#pragma once
// Starting play from a script as a player does: a tap on the pre-play menu's start button,
// through the input queue, the hit test and the button's authored click actions. The tap goes
// down in the first frame (from a given one on) in which a tap at the button's centre would
// reach it, and comes up in the next, which is when the click starts play. Nothing is called
// directly: a splash, a panel or a hidden menu in front of the button holds the tap back.
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class StartButtonTap {
 public:
  explicit StartButtonTap(long long fromFrame) : _fromFrame(fromFrame) {}

  // The button whose click actions run StartGameplay of the interface, or nullptr.
  static kb::Button* FindStartButton();
  // Its centre, when a tap there would reach it now.
  static std::optional<kb::Vector2> TappablePoint();

  // Call before each frame runs (frames count from 1): feeds the press or the release.
  void BeforeFrame(long long frame);
  // Call after each frame: the frame in which the click started play, once it has.
  std::optional<long long> startFrame() const { return _startFrame; }
  void AfterFrame(long long frame);

  // The finger the tap uses, apart from the tap script's.
  static constexpr int kFinger = 9;

 private:
  long long _fromFrame;
  std::optional<kb::Vector2> _pressedAt;
  long long _releasedIn = -1;
  std::optional<long long> _startFrame;
};

class PanelManager;
// The open panel drawn on top when several are; nullptr when none is.
PanelManager* TopOpenPanel();
// Which panel is open, by its kind ("LevelCompletePanel", "Settings", "NoInternetPanel"); the
// one drawn on top when several are; nullopt when none is.
std::optional<std::string> OpenPanelName();
