#pragma once
// The shipped scene headless, with helpers to find interface elements and tap them the way a
// finger does: through the input queue, the hit test and the buttons' authored click actions.
#include <gtest/gtest.h>

#include <string>

#include "game/Prefs.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/headless_game.h"
#include "ui/UIManager.h"

namespace kb::test {

class ShippedInterface : public ::testing::Test {
 protected:
  HeadlessGame game;

  // An object of the active scene by name (the first found, depth first).
  static GameObject* Find(const std::string& name);
  static GameObject& Get(const std::string& name);
  template <class T>
  static T& Get(const std::string& name) {
    T* c = Get(name).GetComponent<T>();
    if (!c) ADD_FAILURE() << name << " has no such component";
    return *c;
  }
  static std::string TextOf(const std::string& name) { return Get<Text>(name).text; }

  // The screen point at the middle of an element.
  static Vector2 CentreOf(const std::string& name);
  // Whether a tap at the element's centre would reach its button now.
  static bool CanTap(const std::string& name);
  // Presses and releases one finger at the element's centre over two frames.
  void Tap(const std::string& name);
  // Frames until the element's button can be tapped (at most `seconds` of game time).
  bool WaitUntilTappable(const std::string& name, float seconds);
  // Loads the shipped scene and runs until the splash has gone.
  void StartPastSplash();
};

}  // namespace kb::test
