#pragma once
// A modal panel's entrance and exit: a dark background fades in, the content pops up with an
// overshoot, the listed elements pop up one after another and an optional late element last.
// Closing fades the background out and shrinks the content. A no-connection panel pauses the
// game 1.5 s after it opens; closing any panel brings a slowed or paused game back to speed.
//
// The panel's root object stays active; a closed panel is a root of scale zero (invisible, and
// it catches no taps).
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/PanelType.h"

class PanelManager : public kb::Component {
  KB_COMPONENT(PanelManager)

 public:
  bool isActive = false;
  PanelType panelCategory = PanelType::Settings;
  float openTime = 0.5f;
  float closeTime = 0.5f;
  float bgFade = 0.3f;
  float popScaleFact = 1.2f;
  float sequentialPopupTime = 0.15f;
  float sequentialPopupDelay = 0.1f;
  float latePopTime = 2.0f;  // 0 or less: three sequential pop times per listed element
  float openDelay = 0.0f;
  kb::Ref<kb::Image> blackFadedBg;
  kb::Ref<kb::RectTransform> mainPanelParent;
  kb::Ref<kb::RectTransform> latePopObjRT;
  std::vector<kb::Ref<kb::RectTransform>> sequentialPopupRTs;

  void OpenPanel();
  void ClosePanel();

 protected:
  void Awake() override;

 private:
  void PauseGame();

  kb::Ref<kb::RectTransform> _panelRT;
  bool _haveLatePopObject = false;
};
