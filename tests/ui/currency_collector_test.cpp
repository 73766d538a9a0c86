// The cash collector built in code on a real canvas with the shipped icon template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "support/headless_game.h"
#include "ui/CurrencyCollector.h"
#include "ui/UIManager.h"

namespace kb::test {

// Hears the collector's events through authored bindings.
class CollectorListener : public Component {
  KB_COMPONENT(CollectorListener)

 public:
  // Both events go into one list, so a test can check their order against each other as well as
  // their number.
  std::vector<std::string> heard;
  void Arrived(int before) { heard.push_back(std::to_string(before)); }
  void Completed() { heard.push_back("complete"); }
};

// The bindings made in the fixture name their operations as text, so these names must match the
// ones used there.
KB_REGISTER(CollectorListener, s) {
  s.Operation("Arrived", &CollectorListener::Arrived);
  s.Operation("Completed", &CollectorListener::Completed);
}

namespace {

class Collector : public ::testing::Test {
 protected:
  // The engine must exist before SetUp creates objects. The pointers below do not own what they
  // point at.
  HeadlessGame game;
  Transform* canvas = nullptr;
  RectTransform* counter = nullptr;
  CollectorListener* listener = nullptr;

  void SetUp() override {
    // A static flag outlives each game, so it is set here to keep a test from depending on what
    // ran before it.
    UIManager::DisplayingSplashScreen = false;
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    canvas = &root.transform();
    counter = &Element("counter", *canvas);
    // Both anchors sit in the canvas's top right corner, and the offset below moves the counter
    // inwards from there, well away from where the icons start.
    counter->anchorMin = counter->anchorMax = {1, 1};
    counter->SetAnchoredPosition({-100, -100});
    listener = &GameObject::Create("listener").AddComponent<CollectorListener>();
  }

  RectTransform& Element(const std::string& name, Transform& parent) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(&parent, false);
    return go.AddComponent<RectTransform>();
  }

  // A collector whose pool holds `authored` icons named icon0, icon1, …
  CurrencyCollector& Make(int authored, int spawnCount) {
    GameObject& go = GameObject::Create("collector");
    go.transform().SetParent(canvas, false);
    go.AddComponent<RectTransform>();
    RectTransform& pool = Element("pool", go.transform());
    for (int i = 0; i < authored; ++i) Element("icon" + std::to_string(i), pool.transform());
    auto& c = go.AddComponent<CurrencyCollector>();
    c.startingPoint = &Element("start", go.transform());
    c.endingPoint = counter;
    c.poolContainer = &pool.transform();
    LoadResult result;
    c.currencyPfb = game.engine().assets().LoadTemplate("templates/ui/cash_icon.json", &result);
    EXPECT_TRUE(result.ok()) << result.error;
    c.spawnCount = spawnCount;
    c.onOneCurrencyMoved.bindings.push_back({Ref<Object>(listener), "Arrived", {}});
    c.onMovementComplete.bindings.push_back({Ref<Object>(listener), "Completed", {}});
    // The pool is brought to spawnCount on the first frame, so a test can still change the fields
    // after Make, provided it does so before stepping.
    return c;
  }
};

TEST_F(Collector, TheFirstFrameLeavesExactlySpawnCountIconsKeepingTheLastOnes) {
  CurrencyCollector& surplus = Make(25, 20);
  game.StepFrames(1);
  const Transform& pool = *surplus.poolContainer;
  ASSERT_EQ(pool.childCount(), 20);
  // Five of the 25 icons are surplus and go from the front, so icon5 becomes child 0 and icon24
  // child 19.
  EXPECT_EQ(pool.GetChild(0).gameObject().name(), "icon5");
  EXPECT_EQ(pool.GetChild(19).gameObject().name(), "icon24");
  ASSERT_EQ(surplus.currencyUnits().size(), 20u);
  EXPECT_EQ(surplus.currencyUnits()[19].index, 19);

  // The first collector goes at once, so the next frame runs with the new one alone. The
  // references to it and to its pool must not be used from here on.
  Object::DestroyImmediate(surplus.gameObject());
  CurrencyCollector& few = Make(15, 20);
  game.StepFrames(1);
  ASSERT_EQ(few.poolContainer->childCount(), 20);
  EXPECT_EQ(few.poolContainer->GetChild(14).gameObject().name(), "icon14");
  // The 15 authored icons keep places 0 to 14, and five copies fill places 15 to 19.
  EXPECT_EQ(few.poolContainer->GetChild(15).gameObject().name(), "CashIcon") << "copies of the template";
  for (const CurrencyUnit& unit : few.currencyUnits()) {
    ASSERT_TRUE(unit.rt);
    EXPECT_FALSE(unit.rt->gameObject().activeSelf()) << "hidden until collected";
  }
}

TEST_F(Collector, EveryIconArrivesOnceInOrderThenOneCompletionEvenWhenCollectIsCalledTwice) {
  CurrencyCollector& c = Make(20, 20);
  game.StepFrames(1);
  c.Collect();
  c.Collect();  // ignored while the icons fly
  game.StepFrames(1);
  for (const CurrencyUnit& unit : c.currencyUnits()) EXPECT_TRUE(unit.rt->gameObject().activeSelf());
  game.StepSeconds(2.3f);  // the slowest icon arrives by 2.2 s
  // Comparing the whole list checks everything together: "0" to "19" once each and in order, then
  // a single "complete". A second flight started by the repeated call would add entries.
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(std::to_string(i));
  expected.push_back("complete");
  EXPECT_EQ(listener->heard, expected);
  EXPECT_FALSE(c.moving());
  for (const CurrencyUnit& unit : c.currencyUnits()) {
    EXPECT_FALSE(unit.rt->gameObject().activeSelf());
    // The icons and the counter have different parents, so they are compared by position() and not
    // by their anchored positions.
    EXPECT_NEAR(Vector3::Distance(unit.rt->position(), counter->position()), 0.0f, 1e-2f)
        << "landed on the counter";
  }
  c.Collect();  // a new collection reuses the same icons
  game.StepSeconds(2.3f);
  // The list is not cleared between collections: 20 arrivals and one completion make 21 entries,
  // and two collections make 42.
  EXPECT_EQ(listener->heard.size(), 42u);
  EXPECT_EQ(listener->heard.back(), "complete");
}

TEST_F(Collector, IconsArriveBetweenTheQuickestAndSlowestTimesTheRangesAllow) {
  CurrencyCollector& c = Make(20, 20);
  game.StepFrames(1);
  c.Collect();
  // The earliest arrival is at 0.9 s, so this stops about three frames short of it.
  game.StepSeconds(0.85f);
  EXPECT_TRUE(listener->heard.empty()) << "none before 0.3 + 0.1 + 0.5 s";
}

TEST_F(Collector, BurstPointsLieInsideTheAuthoredRectangle) {
  // With no authored icons all 200 are copies of the template. So many are needed for the spread
  // check: if the points are uniform, the chance that none of them falls in the outer tenth on one
  // side is 0.9 to the power 200, less than one in a billion.
  CurrencyCollector& c = Make(0, 200);
  // The two fields are opposite corners, top left and bottom right, so x runs from -100 to 100 and
  // y from -20 to 50.
  c.minXMaxY = {-100, 50};
  c.maxXMinY = {100, -20};
  game.StepFrames(1);
  ASSERT_EQ(c.currencyUnits().size(), 200u);
  // The starting values lie far outside the rectangle, so the first icon replaces both.
  float lowX = 1e9f, highX = -1e9f;
  for (const CurrencyUnit& unit : c.currencyUnits()) {
    EXPECT_GE(unit.point1.x, -100.0f);
    EXPECT_LE(unit.point1.x, 100.0f);
    EXPECT_GE(unit.point1.y, -20.0f);
    EXPECT_LE(unit.point1.y, 50.0f);
    lowX = std::min(lowX, unit.point1.x);
    highX = std::max(highX, unit.point1.x);
  }
  EXPECT_LT(lowX, -80.0f) << "spread over the rectangle, not bunched";
  EXPECT_GT(highX, 80.0f);
}

TEST_F(Collector, WithNoIconsNoListIsBuiltAndNothingCompletes) {
  // A spawn count of zero makes all three authored icons surplus.
  CurrencyCollector& c = Make(3, 0);
  game.StepFrames(1);
  EXPECT_EQ(c.poolContainer->childCount(), 0);
  EXPECT_TRUE(c.currencyUnits().empty());
  c.Collect();
  // This is longer than the slowest icon's 2.2 s, so the silence cannot come from looking too
  // early.
  game.StepSeconds(3.0f);
  EXPECT_TRUE(listener->heard.empty());
}

}  // namespace
}  // namespace kb::test
