#pragma once
// Brings up the mobile-analytics service on the first frame and offers level events, named
// custom events and persistent count milestones.
#include <string>

#include "platform/engine.h"

class FireManager : public kb::Component {
  KB_COMPONENT(FireManager)

 public:
  static FireManager* inst;

  void LoginEvent();
  void LevelUp(int lvlNumber);
  // An empty game mode names the parameter with the service's level parameter.
  void LevelStart(int lvlNumber, const std::string& gameMode = "");
  void LevelEnd(int lvlNumber);
  void CustomEvent(const std::string& eventName);
  void CustomEvent(const std::string& eventName, const std::string& percent, float score);
  void LevelComplete();
  void InterSeen();
  void VideoSeen();
  void TestEvents();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
