#pragma once
// Fan-out of the game's named events to the event-analytics service, the first-launch report
// with the install day, and session start and end on focus changes.
#include <string>

#include "analytics/RewardAdsReason.h"
#include "platform/engine.h"
#include "platform/event_params.h"

class EventsHandler : public kb::Component {
  KB_COMPONENT(EventsHandler)

 public:
  // The live handler; null when there is none (events are then dropped).
  static EventsHandler* Instance;

  // Forwards one custom event, with `details` as its parameters when given (even empty).
  static void LogEvent(const std::string& eventName, const kb::EventParams* details = nullptr);
  static void SendRewardedAdEvent(RewardAdsReason rewardAdsReason);
  // User properties are not reported: the event-analytics service has no operation for them.
  static void UpdateUserProperties();
  static void SetUserProperties(const kb::EventParams& userProperties);

  // Install day read on the last first frame (0 until then, or if never stored).
  static int installDay() { return _installDay; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;

 private:
  static int _installDay;
};
