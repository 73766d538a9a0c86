/*
 * Measures frame rate and play time and writes both to labels. Update adds up per-frame rates
 * until the interval runs out, then TakeReading averages them, updates the statistics and clears
 * the sums. Start arms the delayed call that lets readings count. Both labels share _text, so each
 * is set before the buffer is rewritten.
 */
#include "diagnostics/FPSDisplay.h"

#include <cmath>
#include <limits>

KB_REGISTER(FPSDisplay, s) {
  s.Field("updateInterval", &FPSDisplay::updateInterval);
  s.Field("targetFps", &FPSDisplay::targetFps);
  s.Field("PlayTimeText", &FPSDisplay::PlayTimeText);
  s.Operation("ResetFPS", &FPSDisplay::ResetFPS);
}

namespace {

// Toward zero, kept inside the integer range.
int32_t WholeFrames(float fps) {
  constexpr float kLargest = 2.0e9f;
  // The negated comparison also catches NaN, whose cast to an integer would be undefined.
  if (!(fps > -kLargest)) return std::numeric_limits<int32_t>::min();
  if (!(fps < kLargest)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(fps);
}

}  // namespace

// Only the extremes restart; the average goes on over all counted readings.
void FPSDisplay::ResetFPS() {
  MinFPS = 1000;
  MaxFPS = 0;
}

void FPSDisplay::Awake() {
  kb::Application::SetTargetFrameRate(targetFps);
  uguiText = GetComponent<kb::Text>();
  if (!uguiText) kb::Log::Error("FPSDisplay on '" + name() + "': no text label on its object");
}

void FPSDisplay::Start() {
  PlayTime = 0.0f;
  timeleft = updateInterval;
  Invoke("StartCalculationWithDelay", kStatisticsDelay, [this] { StartCalculationWithDelay(); });
}

void FPSDisplay::StartCalculationWithDelay() {
  StartCalculation = true;
}

void FPSDisplay::Update() {
  const float dt = kb::Time::deltaTime();
  // Keeps a zero dt out of the division below. At time scale 0.5, a dt of 0.01 gives 50 frames per
  // second.
  if (dt > 0.0f) {
    timeleft -= dt;
    accum += kb::Time::timeScale() / dt;
    ++frames;
    if (timeleft <= 0.0f) TakeReading();
  }
  PlayTime += dt;
  Diagnostics::WritePlayTimeText(_text, PlayTime);
  Diagnostics::SetLabel(PlayTimeText.Get(), _text.view());
}

void FPSDisplay::TakeReading() {
  currentFPS = accum / static_cast<float>(frames);
  if (StartCalculation) {
    const int32_t reading = WholeFrames(currentFPS);
    if (currentFPS < static_cast<float>(MinFPS)) MinFPS = reading;
    if (currentFPS > static_cast<float>(MaxFPS)) MaxFPS = reading;
    TFPS += reading;
    // AVGCounter rises after the division: readings of 60 and 50 give 60 / 1, then 110 / 2 = 55.
    AvgFPS = AVGCounter != 0 ? TFPS / AVGCounter : 0;
    ++AVGCounter;
  }
  Diagnostics::WriteFrameRateText(_text, currentFPS, AvgFPS, MaxFPS, MinFPS);
  Diagnostics::SetLabel(uguiText.Get(), _text.view());
  timeleft = updateInterval;
  accum = 0.0f;
  frames = 0;
}
