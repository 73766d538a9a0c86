/*
 * Looks up interface objects by name in the running engine and turns them into screen points for
 * pointer input. Find returns null for an unknown name, while Get ends the process, and the
 * tapping helpers go through Get. Tap presses whatever lies at the point without asking CanTap
 * first, so a test that depends on a button being reachable waits for it beforehand.
 */
#include "interface_fixture.h"

#include <cstdlib>

namespace kb::test {

namespace {

GameObject* FindUnder(Transform& t, const std::string& name) {
  if (t.gameObject().name() == name) return &t.gameObject();
  for (Transform* child : t.children())
    if (GameObject* found = FindUnder(*child, name)) return found;
  return nullptr;
}

}  // namespace

GameObject* ShippedInterface::Find(const std::string& name) {
  Engine& engine = Engine::Current();
  // The active scene comes first, so it wins when both hold the name.
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (GameObject* root : scene->rootObjects())
      if (GameObject* found = FindUnder(root->transform(), name)) return found;
  return nullptr;
}

GameObject& ShippedInterface::Get(const std::string& name) {
  GameObject* found = Find(name);
  if (!found) {
    ADD_FAILURE() << "no object named " << name;
    // A recorded failure does not leave the function, and there is no object to return a reference
    // to.
    std::abort();
  }
  return *found;
}

Vector2 ShippedInterface::CentreOf(const std::string& name) {
  return Get<RectTransform>(name).screenRect().center();
}

bool ShippedInterface::CanTap(const std::string& name) {
  Button* b = Get(name).GetComponent<Button>();
  return b && b->interactable && UISystem::Current().ButtonAt(CentreOf(name)) == b;
}

void ShippedInterface::Tap(const std::string& name) {
  const Vector2 at = CentreOf(name);
  Input::PointerDown(7, at);
  game.StepFrames(1);
  Input::PointerUp(7, at);
  game.StepFrames(1);
}

bool ShippedInterface::WaitUntilTappable(const std::string& name, float seconds) {
  const double until = Time::time() + seconds;
  while (!CanTap(name)) {
    if (Time::time() > until) return false;
    game.StepFrames(1);
  }
  return true;
}

void ShippedInterface::StartPastSplash() {
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(1);
  while (UIManager::DisplayingSplashScreen && Time::time() < 10) game.StepFrames(1);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_FALSE(UIManager::DisplayingSplashScreen);
}

}  // namespace kb::test
