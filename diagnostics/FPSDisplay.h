#pragma once
// The frame-rate overlay: on its own text label, every `updateInterval` seconds of game time, the
// frame rate averaged over the frames since the last reading, the frame time, and (from 1.5 s
// after the overlay's first frame) the average, highest and lowest reading; on a second label,
// rewritten every frame, the game time since the overlay's first frame.
//
// A frame's rate is real frames per second, so slow motion does not lower it, while the play
// time runs in game time. A frame with no game time (time scale 0) takes no reading.
#include <cstdint>

#include "diagnostics/OverlayText.h"
#include "platform/engine.h"
#include "platform/ui.h"

class FPSDisplay : public kb::Component {
  KB_COMPONENT(FPSDisplay)

 public:
  static constexpr float kStatisticsDelay = 1.5f;  // game seconds after the first frame

  float updateInterval = 0.5f;
  int32_t targetFps = 60;  // asked of the engine when created

  float accum = 0.0f;  // sum of the frames' rates since the last reading
  int32_t frames = 0;  // frames since the last reading
  float timeleft = 0.0f;
  float currentFPS = 0.0f;        // the last reading
  bool StartCalculation = false;  // the statistics below are fed from 1.5 s on
  float PlayTime = 0.0f;
  kb::Ref<kb::Text> PlayTimeText;
  int32_t MinFPS = 1000;
  int32_t MaxFPS = 0;
  int32_t AvgFPS = 0;
  int32_t AVGCounter = 1;  // 1 + readings counted
  int32_t TFPS = 0;        // sum of the readings counted
  kb::Ref<kb::Text> uguiText;

  float CurrentFPS() const { return currentFPS; }
  void ResetFPS();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void StartCalculationWithDelay();
  void TakeReading();

  Diagnostics::TextBuilder _text;
};
