/*
 * Flies a pool of currency icons from a starting point to an ending point and reports their
 * arrival. Start brings the pool to spawnCount and then builds the list of units from its
 * children. Collect launches the listed units; a unit moves by two chained tweens and then calls
 * OneCurrencyUnitMoved with its index. That method counts the arrivals, hides the icon and, at the
 * last one, fires the completion event and lets Collect run again. The tween callbacks reach the
 * collector through the static instance, which the most recent Awake sets.
 */
#include "ui/CurrencyCollector.h"

#include <string>

#include "common/Debugger.h"
#include "common/Extensions.h"

kb::Ref<CurrencyCollector> CurrencyCollector::instance;

KB_REGISTER(CurrencyCollector, s) {
  s.Field("startingPoint", &CurrencyCollector::startingPoint);
  s.Field("endingPoint", &CurrencyCollector::endingPoint);
  s.Field("currencyPfb", &CurrencyCollector::currencyPfb);
  s.Field("poolContainer", &CurrencyCollector::poolContainer);
  s.Field("spawnCount", &CurrencyCollector::spawnCount);
  s.Field("minXMaxY", &CurrencyCollector::minXMaxY);
  s.Field("maxXMinY", &CurrencyCollector::maxXMinY);
  s.Field("takeOffTime", &CurrencyCollector::takeOffTime);
  s.Field("stayTime", &CurrencyCollector::stayTime);
  s.Field("endTime", &CurrencyCollector::endTime);
  s.Field("onOneCurrencyMoved", &CurrencyCollector::onOneCurrencyMoved);
  s.Field("onMovementComplete", &CurrencyCollector::onMovementComplete);
  s.Field("endingEase", &CurrencyCollector::endingEase);
  s.Operation("Collect", &CurrencyCollector::Collect);
}

// ---- one icon ----

void CurrencyUnit::SetActivation(bool value) const {
  if (rt) rt->gameObject().SetActive(value);
}

void CurrencyUnit::InitiateMovement() const {
  CurrencyCollector* collector = CurrencyCollector::instance.Get();
  if (!collector || !rt) return;
  if (collector->startingPoint) rt->SetPosition(collector->startingPoint->position());
  SetActivation(true);
  // The callbacks run much later, when a rebuilt list may have replaced this unit, so they capture
  // copies and not the unit itself.
  const kb::Ref<kb::RectTransform> icon = rt;
  const int at = index;
  kb::Tweens::AnchorPos(*rt, point1, collector->takeOffTime.RandomInRange())
      .SetLink(*collector)
      .OnComplete([icon, at] {
        // Looked up again, because the collector may have gone while the icon was on its way.
        CurrencyCollector* c = CurrencyCollector::instance.Get();
        if (!c || !icon) return;
        // Without an ending point the icon stays in place but still runs the second tween, so its
        // arrival is counted.
        const kb::Vector3 end = c->endingPoint ? c->endingPoint->position() : icon->position();
        kb::Tweens::Move(icon->transform(), end, c->endTime.RandomInRange())
            .SetEase(c->endingEase)
            .SetDelay(c->stayTime.RandomInRange())
            .SetLink(*c)
            .OnComplete([at] {
              if (CurrencyCollector* arrived = CurrencyCollector::instance.Get())
                arrived->OneCurrencyUnitMoved(at);
            });
      });
}

// ---- the collector ----

void CurrencyCollector::Awake() {
  instance = this;
}

void CurrencyCollector::Start() {
  AdjustPool();
  BuildList();
}

void CurrencyCollector::AdjustPool() {
  if (!poolContainer) return;
  const int c = poolContainer->childCount();
  // A negative spawnCount is treated as an empty pool.
  const int n = std::max(0, spawnCount);
  if (n < c) {
    // The first children go, so the pool keeps the last n.
    for (int i = 0; i < c - n; ++i) {
      // Detaching lowers the child count at once, so index 0 is the next icon in the following
      // round and BuildList sees the final count. With 5 children and 3 wanted, the first two go.
      kb::GameObject& surplus = poolContainer->GetChild(0).gameObject();
      surplus.transform().SetParent(nullptr);
      kb::Object::Destroy(surplus);
    }
    AddOns::Debugger::LogStatus("CurrencyCollector removed " + std::to_string(c - n) + " icons");
  } else if (n > c) {
    if (!currencyPfb) {
      AddOns::Debugger::LogError("CurrencyCollector has no icon template to fill its pool");
      return;
    }
    for (int i = c; i < n; ++i) kb::Instantiate(*currencyPfb, poolContainer.Get(), true);
  }
}

void CurrencyCollector::BuildList() {
  if (!poolContainer || poolContainer->childCount() == 0) {
    AddOns::Debugger::LogError("CurrencyCollector pool container holds no icons");
    return;
  }
  const int count = poolContainer->childCount();
  _currencyUnits.assign(static_cast<size_t>(count), CurrencyUnit{});
  for (int i = 0; i < count; ++i) {
    kb::Transform& child = poolContainer->GetChild(i);
    CurrencyUnit unit;
    unit.rt = child.gameObject().GetComponent<kb::RectTransform>();
    child.gameObject().SetActive(false);
    // The two fields are opposite corners of a rectangle. The point is drawn once per list build,
    // so an icon scatters to the same spot at each Collect.
    unit.point1 = {kb::Random::Range(minXMaxY.x, maxXMinY.x), kb::Random::Range(maxXMinY.y, minXMaxY.y)};
    unit.index = i;
    if constexpr (AddOns::Extensions::IsDevelopmentMode())
      child.gameObject().SetName("CurrencyUnit-" + std::to_string(i));
    _currencyUnits[static_cast<size_t>(i)] = unit;
  }
}

void CurrencyCollector::Collect() {
  // A call during a flight is ignored, or the arrival count would restart while icons are still
  // moving.
  if (_moving) return;
  _movedCurrencyUnits = 0;
  _moving = true;
  for (const CurrencyUnit& unit : _currencyUnits) unit.InitiateMovement();
}

void CurrencyCollector::ChangeSpawnCount(int newSpawnCount) {
  spawnCount = newSpawnCount;
  AdjustPool();
  BuildList();
}

void CurrencyCollector::FireOneMoved(int arrivedBefore) {
  // The event carries the count: listeners bound to an int operation are called with it.
  const std::vector<kb::EventBinding> bindings = onOneCurrencyMoved.bindings;
  for (const kb::EventBinding& b : bindings) {
    kb::Object* target = b.target.GetObject();
    // A binding whose target is gone or whose operation is unknown is skipped; the others still
    // run.
    const kb::OperationInfo* op = target ? target->Type().FindOperation(b.operation) : nullptr;
    if (!op) continue;
    kb::CallOperation(*target, *op,
                      op->arg == kb::ArgKind::Int ? kb::OperationArg(arrivedBefore) : b.argument);
  }
  for (const auto& fn : onOneCurrencyMoved.listeners)
    if (fn) fn();
}

// The event fires before the counter rises, so it carries the number of earlier arrivals: three
// icons report 0, 1 and 2.
void CurrencyCollector::OneCurrencyUnitMoved(int index) {
  FireOneMoved(_movedCurrencyUnits);
  ++_movedCurrencyUnits;
  // The index comes from a tween started earlier, and the list may have become shorter since.
  if (index >= 0 && static_cast<size_t>(index) < _currencyUnits.size())
    _currencyUnits[static_cast<size_t>(index)].SetActivation(false);
  if (_movedCurrencyUnits == spawnCount) {
    // Cleared before the event, so a listener can call Collect again straight away.
    _moving = false;
    onMovementComplete.Invoke();
  }
}
