// Panels built in code on a real canvas: entrance timings, the splash, the pause, closing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "support/headless_game.h"
#include "ui/PanelManager.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

// Builds panels in code under a canvas, opens or closes them, and compares scales, alpha and time
// scale with a timetable. MakePanel assembles a panel from a background, a content root, a row of
// elements and one late element, and returns pointers to these parts. StepTo runs frames up to an
// offset from a recorded start, so the checks of one test share a single clock. The splash flag is
// static, so it is cleared before and after a test to keep one case from changing the next.
class Panels : public ::testing::Test {
 protected:
  HeadlessGame game;
  Transform* canvas = nullptr;

  void SetUp() override {
    UIManager::DisplayingSplashScreen = false;
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    canvas = &root.transform();
  }
  void TearDown() override { UIManager::DisplayingSplashScreen = false; }

  RectTransform& Element(const std::string& name, Transform& parent) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(&parent, false);
    return go.AddComponent<RectTransform>();
  }

  struct Built {
    PanelManager* panel;
    Image* bg;
    RectTransform* content;
    std::vector<RectTransform*> elements;
    RectTransform* late;
  };

  // A panel as the scene authors one: made inactive, filled in, then switched on (its creation).
  Built MakePanel(PanelType kind, int elements, float latePopTime, float openDelay) {
    GameObject& go = GameObject::Create("Panel");
    // Keeps the panel's creation code from running while its fields are still unset; switching it
    // on at the end runs it with the parts in place.
    go.SetActive(false);
    go.transform().SetParent(canvas, false);
    go.AddComponent<RectTransform>();
    Built b{};
    b.panel = &go.AddComponent<PanelManager>();
    b.panel->panelCategory = kind;
    b.panel->latePopTime = latePopTime;
    b.panel->openDelay = openDelay;
    RectTransform& bg = Element("bg", go.transform());
    b.bg = &bg.gameObject().AddComponent<Image>();
    // Transparent and switched off is the closed state of the background; opening switches it on
    // at once and fades it in later.
    b.bg->SetAlpha(0.0f);
    bg.gameObject().SetActive(false);
    b.content = &Element("content", go.transform());
    for (int i = 0; i < elements; ++i)
      b.elements.push_back(&Element("e" + std::to_string(i), b.content->transform()));
    b.late = &Element("late", b.content->transform());
    b.panel->blackFadedBg = b.bg;
    b.panel->mainPanelParent = b.content;
    // The order of this list is the order of entrance: e0 pops up first, then e1.
    for (RectTransform* e : b.elements) b.panel->sequentialPopupRTs.emplace_back(e);
    b.panel->latePopObjRT = b.late;
    go.SetActive(true);
    return b;
  }

  // Reads x alone, which is enough as long as the panel scales its parts evenly.
  static float ScaleOf(const RectTransform* rt) { return rt->transform().localScale().x; }
  // Game seconds since `from`, stepped frame by frame up to `until`.
  void StepTo(double from, double until) {
    while (Time::time() - from < until - 1e-6) game.StepFrames(1);
  }
};

// One row of the timing table. lateStarts is the expected result in seconds after opening, written
// out by hand rather than computed from the other fields.
struct LateCase {
  std::string name;
  int elements;
  float openDelay;
  double lateStarts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LateCase.
void PrintTo(const LateCase& c, std::ostream* os) {
  *os << c.name;
}

class LateElement : public Panels, public ::testing::WithParamInterface<LateCase> {};

// With latePopTime at 0 the start is the open delay plus 0.45 s per element: 4 × 0.45 = 1.8 s, the
// same with a 0.5 s delay is 2.3 s, and with no elements the 0.4 s delay is all that remains.
TEST_P(LateElement, StartsThreeSequentialPopTimesPerElementAfterTheDelay) {
  const LateCase& c = GetParam();
  Built b = MakePanel(PanelType::Settings, c.elements, 0.0f, c.openDelay);
  EXPECT_EQ(b.panel->transform().localScale(), Vector3::zero()) << "closed after creation";
  const double opened = Time::time();
  b.panel->OpenPanel();
  EXPECT_EQ(ScaleOf(b.late), 0.0f);
  // A start at or near zero has no earlier moment to check, as two frames before it would lie
  // ahead of the opening.
  if (c.lateStarts > 0.05) {
    StepTo(opened, c.lateStarts - 2.0 / 60);
    EXPECT_EQ(ScaleOf(b.late), 0.0f) << "not before " << c.lateStarts << " s";
  }
  // Two frames of 1/60 s on either side absorb the rounding of the start to a whole frame.
  StepTo(opened, c.lateStarts + 2.0 / 60);
  EXPECT_GT(ScaleOf(b.late), 0.0f) << "growing by " << c.lateStarts << " s";
  // The last 0.05 s is slack of three frames; for a start at 1.8 s the check falls at 2.03 s.
  StepTo(opened, c.lateStarts + 0.15 + 0.03 + 0.05);
  EXPECT_FLOAT_EQ(ScaleOf(b.late), 1.0f) << "grown over 0.15 s, settled 0.03 s later";
}

// The last argument uses the row's name as the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Timings, LateElement,
                         ::testing::Values(LateCase{"FourElements", 4, 0.0f, 1.8},
                                           LateCase{"FourElementsHalfSecondDelay", 4, 0.5f, 2.3},
                                           LateCase{"NoElementsAtTheDelay", 0, 0.4f, 0.4}),
                         [](const ::testing::TestParamInfo<LateCase>& p) { return p.param.name; });

TEST_F(Panels, TheEntranceFollowsItsTimetable) {
  Built b = MakePanel(PanelType::Settings, 2, 2.0f, 0.0f);
  // Taken right before opening with no frame between, so the offsets below count from the opening
  // itself.
  const double opened = Time::time();
  b.panel->OpenPanel();
  EXPECT_TRUE(b.bg->gameObject().activeSelf());
  StepTo(opened, 0.08);
  EXPECT_EQ(b.bg->alpha(), 0.0f) << "the background waits 0.1 s";
  EXPECT_GT(ScaleOf(b.content), 0.0f);
  StepTo(opened, 0.5);
  EXPECT_NEAR(ScaleOf(b.content), 1.2f, 0.02f) << "overshoot at the end of its growth";
  // Uses a tolerance because this is the very frame in which the element starts.
  EXPECT_NEAR(ScaleOf(b.elements[0]), 0.0f, 1e-3f) << "element 0 starts at 0.5 s";
  StepTo(opened, 0.58);
  EXPECT_GT(ScaleOf(b.elements[0]), 0.1f);
  EXPECT_EQ(ScaleOf(b.elements[1]), 0.0f) << "element 1 starts at 0.6 s";
  StepTo(opened, 0.62);
  EXPECT_FLOAT_EQ(ScaleOf(b.content), 1.0f) << "settled by 0.6 s";
  // The fade begins after 0.1 s and ends at 0.3, not at full opacity.
  EXPECT_NEAR(b.bg->alpha(), 0.3f, 1e-6f) << "faded in by 0.6 s";
  StepTo(opened, 0.9);
  EXPECT_FLOAT_EQ(ScaleOf(b.elements[0]), 1.0f);
  EXPECT_FLOAT_EQ(ScaleOf(b.elements[1]), 1.0f);
  b.panel->OpenPanel();  // an open panel is not reopened
  EXPECT_FLOAT_EQ(ScaleOf(b.content), 1.0f);
  // Scale 1 alone could also be the first moment of a restarted animation; no running tween shows
  // that the second call did nothing.
  EXPECT_FALSE(Tweens::IsTweening(b.content->transform()));
}

TEST_F(Panels, UnderTheSplashEverythingAppearsAtOnceWhileTheBackgroundStillFades) {
  Built b = MakePanel(PanelType::LevelCompletePanel, 3, 2.0f, 0.0f);
  UIManager::DisplayingSplashScreen = true;
  b.panel->OpenPanel();
  // No frame is stepped after opening, so the full scale must be set inside the OpenPanel call,
  // not by a very short tween.
  EXPECT_EQ(ScaleOf(b.content), 1.0f);
  for (RectTransform* e : b.elements) EXPECT_EQ(ScaleOf(e), 1.0f);
  EXPECT_EQ(ScaleOf(b.late), 1.0f);
  EXPECT_EQ(b.bg->alpha(), 0.0f);
  // 0.35 s is the middle of the fade from 0.1 s to 0.6 s, so alpha must lie strictly between 0 and
  // 0.3.
  game.StepSeconds(0.35f);
  EXPECT_GT(b.bg->alpha(), 0.0f);
  EXPECT_LT(b.bg->alpha(), 0.3f);
}

TEST_F(Panels, TheNoConnectionPanelPausesTheGameAfterOneAndAHalfSecondsUntilItCloses) {
  Built b = MakePanel(PanelType::NoInternetPanel, 0, 2.0f, 0.0f);
  b.panel->OpenPanel();
  game.StepSeconds(1.45f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // Five frames are about 0.08 s, which takes the clock from 1.45 s to about 1.53 s, past the
  // pause at 1.5 s.
  game.StepFrames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // Has to step real time, since the game clock stands still at time scale 0.
  game.StepRealSeconds(2.0f);
  EXPECT_EQ(ScaleOf(b.late), 0.0f) << "the late element (due at 2 s) waits with the paused game";
  b.panel->ClosePanel();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  game.StepSeconds(1.0f);
  EXPECT_EQ(b.panel->transform().localScale(), Vector3::zero()) << "closed: the root shrank away";
  EXPECT_FALSE(b.bg->gameObject().activeSelf());
}

TEST_F(Panels, ClosingTheNoConnectionPanelEarlyCancelsThePause) {
  Built b = MakePanel(PanelType::NoInternetPanel, 0, 2.0f, 0.0f);
  b.panel->OpenPanel();
  game.StepSeconds(1.0f);
  b.panel->ClosePanel();
  // 1.0 + 2.0 = 3 s after opening, well past the 1.5 s at which the pause would have come.
  game.StepSeconds(2.0f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Panels, ClosingAClosedPanelInSlowMotionOnlyRestoresNormalSpeed) {
  Built b = MakePanel(PanelType::Settings, 1, 2.0f, 0.0f);
  Time::SetTimeScale(0.3f);
  b.panel->ClosePanel();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // The panel was never opened, so closing it must not start a closing animation either.
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_FALSE(b.panel->isActive);
  EXPECT_FALSE(b.bg->gameObject().activeSelf());
  EXPECT_EQ(b.panel->transform().localScale(), Vector3::zero());
}

TEST_F(Panels, ClosingFadesTheBackgroundThenShrinksTheContentAfterAFifthOfASecond) {
  Built b = MakePanel(PanelType::Settings, 0, 2.0f, 0.0f);
  b.panel->OpenPanel();
  // The content has settled by 0.6 s, so the closing starts from full scale and full background
  // alpha.
  game.StepSeconds(1.0f);
  const double closed = Time::time();
  b.panel->ClosePanel();
  StepTo(closed, 0.18);
  EXPECT_FLOAT_EQ(ScaleOf(b.content), 1.0f) << "the content waits 0.2 s";
  EXPECT_LT(b.bg->alpha(), 0.3f);
  StepTo(closed, 0.52);
  EXPECT_FALSE(b.bg->gameObject().activeSelf()) << "hidden once faded";
  // The root is still at full size here and reaches zero by 0.72 s: it shrinks last, after the
  // background is gone.
  EXPECT_EQ(b.panel->transform().localScale(), Vector3::one());
  StepTo(closed, 0.72);
  EXPECT_EQ(b.panel->transform().localScale(), Vector3::zero());
}

}  // namespace
}  // namespace kb::test
