#pragma once
// The memory overlay: every 2 seconds of game time, from its first frame on, the heap's allocated
// and reserved megabytes on the text label of its own object.
#include "diagnostics/OverlayText.h"
#include "platform/engine.h"
#include "platform/ui.h"

class MemoryProfilerDisplay : public kb::Component {
  KB_COMPONENT(MemoryProfilerDisplay)

 public:
  static constexpr float kReadingInterval = 2.0f;  // game seconds

  kb::Ref<kb::Text> myText;
  float m_allocatedRam = 0.0f;  // MB (2^20 bytes)
  float m_reservedRam = 0.0f;

  static float ToMegabytes(uint64_t bytes);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void UpdateMemory();

  Diagnostics::TextBuilder _text;
};
