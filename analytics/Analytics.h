#pragma once
// The game-analytics facade: progression, design and advertisement events in one fixed shape,
// the rewarded-video timer, the advertisement error categories and the "CrossPromo" switch.
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/game_analytics.h"

class Analytics : public kb::Component {
  KB_COMPONENT(Analytics)

 public:
  // The live facade; null when there is none (senders check it before sending).
  static Analytics* inst;

  static void GA_ProgStart(const std::string& val1, const std::string& val2);
  static void GA_ProgComplete(const std::string& val1, const std::string& val2);
  static void GA_ProgComplete(const std::string& val1, const std::string& val2, const std::string& val3);
  static void GA_ProgFailed(const std::string& val1, const std::string& val2);
  static void GA_DesignEvent(const std::string& eventName);

  static void AdShow_Banner();
  static void AdClicked_Banner();
  static void AdFailed_Banner(const std::string& noAdError);
  static void AdShow_Inter();
  static void AdClicked_Inter();
  static void AdFailed_Inter(const std::string& noAdError);
  static void AdShow_Video();
  static void AdShow_VideoWithTime();
  static void Ad_RewardReceived();
  static void AdFailed_Reward(const std::string& noAdError);

  static void Ad_VideoTimerStart();
  static void Ad_VideoTimerPause();
  static void Ad_VideoTimerResume();

  static kb::GAAdError GetLatestAdError(const std::optional<std::string>& error);

  // "[" + identifier + "]"; a missing identifier gives "[]".
  static std::string Placement(const std::optional<std::string>& adUnitId);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void GetRemoteConfig_CrossPromoValue();
};
