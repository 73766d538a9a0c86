#pragma once
// The start-up splash: a full-screen overlay whose loading bar fills in two timed stages
// (2.5 s to most of the way, 1.25 s to full), after which every image of the overlay fades out
// (1.25 s) and the overlay goes, telling the interface the splash has ended. Five seconds of
// game time from its first frame; it waits for no real loading. The interface decides at its
// creation whether the overlay shows at all.
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class SplashScreenManager : public kb::Component {
  KB_COMPONENT(SplashScreenManager)

 public:
  kb::Ref<kb::RectTransform> fillImageRT;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void SecondStage();
  void FadeOut();
  void Ended();

  std::vector<kb::Ref<kb::Image>> _fadingImages;
  float _loadingTime = 5.0f;
  bool _dataLoaded = true;
};
