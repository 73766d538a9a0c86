#pragma once
// The cash collection animation: a pool of icons appears at the starting point, bursts out to
// random points of a rectangle, pauses, and flies to the ending point along the authored curve.
// Each arrival fires onOneCurrencyMoved with the number that arrived before it; after the last,
// onMovementComplete. Visual only: the reward is saved before it starts.
//
// The pool container holds exactly spawnCount icons after the first frame (surplus children go,
// missing ones are copied from the template); the same icons and burst points serve every
// collection of the scene, so a collection creates and destroys nothing.
#include <vector>

#include "common/Range.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/CurrencyUnit.h"

class CurrencyCollector : public kb::Component {
  KB_COMPONENT(CurrencyCollector)

 public:
  static kb::Ref<CurrencyCollector> instance;

  kb::Ref<kb::RectTransform> startingPoint;
  kb::Ref<kb::RectTransform> endingPoint;
  kb::Ref<kb::GameObject> currencyPfb;
  kb::Ref<kb::Transform> poolContainer;
  int spawnCount = 20;
  kb::Vector2 minXMaxY{-530.0f, 450.0f};
  kb::Vector2 maxXMinY{530.0f, -280.0f};
  Range takeOffTime{0.3f, 0.7f};
  Range stayTime{0.1f, 0.5f};
  Range endTime{0.5f, 1.0f};
  // Listeners of an int operation receive the arrival count; others get their authored argument.
  kb::EventList onOneCurrencyMoved;
  kb::EventList onMovementComplete;
  kb::AnimationCurve endingEase;

  // Starts a collection; ignored while one runs.
  void Collect();
  void ChangeSpawnCount(int newSpawnCount);
  void OneCurrencyUnitMoved(int index);

  const std::vector<CurrencyUnit>& currencyUnits() const { return _currencyUnits; }
  bool moving() const { return _moving; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void AdjustPool();
  void BuildList();
  void FireOneMoved(int arrivedBefore);

  std::vector<CurrencyUnit> _currencyUnits;
  int _movedCurrencyUnits = 0;
  bool _moving = false;
};
