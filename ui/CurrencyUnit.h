#pragma once
// One pooled cash icon of the collector: its rectangle, its burst point and its place.
#include "platform/engine.h"
#include "platform/ui.h"

struct CurrencyUnit {
  kb::Ref<kb::RectTransform> rt;
  kb::Vector2 point1;  // burst point, as an anchored position
  int index = 0;

  // Shows or hides the icon.
  void SetActivation(bool value) const;
  // Appears at the collector's starting point, bursts out to point1, waits, then flies to the
  // ending point and reports its arrival.
  void InitiateMovement() const;
};
