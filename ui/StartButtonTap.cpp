/*
 * Finds the start button by what its click does, decides whether a tap at its centre would reach
 * it, and plays that tap over two frames. BeforeFrame presses in one frame and releases in the
 * next; AfterFrame then looks at the level state to learn whether the release started play. The
 * caller must wrap each frame in the two calls with the same frame number. The panel lookup at the
 * end is independent of the tap.
 */
#include "ui/StartButtonTap.h"

#include "game/LevelManager.h"
#include "platform/input.h"
#include "ui/PanelManager.h"
#include "ui/UIManager.h"

namespace {

template <class Visit>
void VisitCanvasTrees(Visit&& visit) {
  kb::UISystem* ui = kb::UISystem::Find();
  if (!ui) return;
  for (kb::Canvas* canvas : ui->canvases()) {
    for (kb::Button* b : canvas->GetComponentsInChildren<kb::Button>(true)) visit(b);
  }
}

// Both the operation name and the target's type must match, so a binding of the same name on
// another kind of object does not count, nor does one without a target.
bool StartsPlay(const kb::Button& button) {
  for (const kb::EventBinding& binding : button.onClick.bindings)
    if (binding.operation == "StartGameplay" && dynamic_cast<UIManager*>(binding.target.GetObject()))
      return true;
  return false;
}

}  // namespace

kb::Button* StartButtonTap::FindStartButton() {
  kb::Button* found = nullptr;
  VisitCanvasTrees([&](kb::Button* b) {
    if (!found && StartsPlay(*b)) found = b;
  });
  return found;
}

std::optional<kb::Vector2> StartButtonTap::TappablePoint() {
  kb::Button* button = FindStartButton();
  kb::UISystem* ui = kb::UISystem::Find();
  if (!button || !ui || !button->interactable) return std::nullopt;
  const auto* rt = button->GetComponent<kb::RectTransform>();
  if (!rt) return std::nullopt;
  const kb::Vector2 centre = rt->screenRect().center();
  // The hit test must return this very button; a different button or none means something else
  // would take the tap.
  if (ui->ButtonAt(centre) != button) return std::nullopt;
  return centre;
}

// With a first frame of 10 and the button free from frame 301, the press goes in before 301 and
// the release before 302, and 302 becomes the start frame.
void StartButtonTap::BeforeFrame(long long frame) {
  if (_startFrame) return;
  // The release comes before every other check, so a finger that went down always comes up on the
  // next call, at the point where it was pressed, even if the button has since moved or been
  // covered.
  if (_pressedAt) {
    kb::Input::PointerUp(kFinger, *_pressedAt);
    _pressedAt.reset();
    _releasedIn = frame;
    return;
  }
  if (frame < _fromFrame) return;
  LevelManager* levels = LevelManager::instance.Get();
  if (!levels || levels->currentLevelState != LevelState::ToBeStarted) return;
  if (const auto point = TappablePoint()) {
    kb::Input::PointerDown(kFinger, *point);
    _pressedAt = point;
  }
}

void StartButtonTap::AfterFrame(long long frame) {
  // Only the frame of the release counts. If that click did not start play, the start frame stays
  // empty and BeforeFrame may press again.
  if (_startFrame || frame != _releasedIn) return;
  LevelManager* levels = LevelManager::instance.Get();
  if (levels && levels->currentLevelState == LevelState::InPlay) _startFrame = frame;
}

PanelManager* TopOpenPanel() {
  PanelManager* top = nullptr;
  kb::UISystem* ui = kb::UISystem::Find();
  if (!ui) return nullptr;
  // The last open panel visited wins, which relies on canvases and their children being listed in
  // drawing order.
  for (kb::Canvas* canvas : ui->canvases())
    for (PanelManager* panel : canvas->GetComponentsInChildren<PanelManager>(false))
      if (panel->isActive) top = panel;
  return top;
}

std::optional<std::string> OpenPanelName() {
  const PanelManager* panel = TopOpenPanel();
  if (!panel) return std::nullopt;
  // The default-constructed value only selects the overload of DescribeEnum; a category without a
  // name in the enumeration also yields nullopt.
  const std::string* name = DescribeEnum(PanelType{}).NameOf(static_cast<int>(panel->panelCategory));
  return name ? std::optional<std::string>(*name) : std::nullopt;
}
