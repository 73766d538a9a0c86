#pragma once
// What the simulated ad network puts on the screen, as interface elements of a canvas in the
// persistent scene (so the window draws them like any other, and headless they take taps the
// same way): the full-screen overlay of an interstitial, rewarded or app-open ad with its
// countdown and close button, and the banner strip at the bottom. The overlay covers the whole
// screen and catches every tap, so nothing reaches the game beneath while an ad shows.
//
// Made once per engine run by the ad service; built at its first frame and updated every frame
// from what the service reports.
#include <string>

#include "platform/engine/engine_core.h"
#include "platform/engine/object.h"

namespace kb {
class Button;
class Text;
}  // namespace kb

namespace kb::ads {

class AdScreen final : public EngineSystem {
 public:
  explicit AdScreen(Engine& engine) : _engine(engine) {}
  void LateFrame(float deltaTime) override;

  // The elements, for tests and tools (empty before the first frame).
  Ref<GameObject> overlay() const { return _overlay; }
  Ref<GameObject> banner() const { return _banner; }
  Ref<Button> closeButton() const { return _close; }
  std::string countdownText() const;

 private:
  void Build();
  void Update();

  Engine& _engine;
  bool _built = false;
  Ref<GameObject> _root, _overlay, _banner, _bannerBacking;
  Ref<Button> _close;
  Ref<Text> _title, _countdown;
  int _shownSeconds = -1;
  int _shownTitle = -1;
};

}  // namespace kb::ads
