// A watch hears of every move of the transforms it watches, or of anything above them, and of a
// change of their objects' layers, each watcher once until it is taken; watchers of transforms
// that went are left out.
#include <vector>

#include "engine_fixture.h"

using namespace kb;

namespace {

class Watching : public kbtest::EngineTest {
 protected:
  // The watchers listed since the last look, taken.
  std::vector<MoveWatcher*> Taken() {
    std::vector<MoveWatcher*> taken;
    watch.Take(taken);
    return taken;
  }
  MoveWatch watch;
};

TEST_F(Watching, EveryMoveAtOrAboveAWatchedTransformListsItOnce) {
  GameObject& root = GameObject::Create("Root");
  GameObject& arm = GameObject::Create("Arm");
  GameObject& hand = GameObject::Create("Hand");
  arm.transform().SetParent(&root.transform(), false);
  hand.transform().SetParent(&arm.transform(), false);
  MoveWatcher onHand, onRoot;
  watch.Watch(onHand, hand.transform());
  watch.Watch(onRoot, root.transform());
  EXPECT_EQ(Taken(), (std::vector<MoveWatcher*>{&onHand, &onRoot})) << "listed when first watched";
  EXPECT_TRUE(Taken().empty());

  struct Case {
    const char* what;
    void (*change)(GameObject& root, GameObject& arm, GameObject& hand);
    std::vector<MoveWatcher*> listed;  // filled below: the watchers it must list
    bool hand, root;
  };
  const Case cases[] = {
      {"the hand moved",
       [](GameObject&, GameObject&, GameObject& h) {
         h.transform().Translate({1, 0, 0});
       },
       {},
       true,
       false},
      {"the arm turned",
       [](GameObject&, GameObject& a, GameObject&) {
         a.transform().Rotate({0, 30, 0});
       },
       {},
       true,
       false},
      {"the root moved twice",
       [](GameObject& r, GameObject&, GameObject&) {
         r.transform().Translate({0, 1, 0});
         r.transform().Translate({0, 1, 0});
       },
       {},
       true,
       true},
      {"the hand's layer changed",
       [](GameObject&, GameObject&, GameObject& h) { h.SetLayer(4); },
       {},
       true,
       false},
      {"the root's layer set to what it is",
       [](GameObject& r, GameObject&, GameObject&) { r.SetLayer(0); },
       {},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The watcher reads what it was told of, as physics does.
    (void)hand.transform().changeStamp();
    (void)root.transform().changeStamp();
    c.change(root, arm, hand);
    const std::vector<MoveWatcher*> taken = Taken();
    size_t expected = 0;
    for (MoveWatcher* w : taken) {
      EXPECT_TRUE((w == &onHand && c.hand) || (w == &onRoot && c.root));
      ++expected;
    }
    EXPECT_EQ(expected, static_cast<size_t>(c.hand) + static_cast<size_t>(c.root));
  }
  watch.Unwatch(onRoot);
  watch.Unwatch(onHand);
}

TEST_F(Watching, ALetGoOrDestroyedTransformIsLeftOut) {
  GameObject& kept = GameObject::Create("Kept");
  GameObject& gone = GameObject::Create("Gone");
  GameObject& dropped = GameObject::Create("Dropped");
  MoveWatcher onKept, onGone, onDropped;
  watch.Watch(onGone, gone.transform());
  watch.Watch(onKept, kept.transform());
  watch.Watch(onDropped, dropped.transform());
  watch.Unwatch(onDropped);
  Object::DestroyImmediate(gone);
  Step(2);  // its storage goes at the end of a frame
  EXPECT_EQ(Taken(), std::vector<MoveWatcher*>{&onKept});
  EXPECT_EQ(onGone.transform, nullptr);
  dropped.transform().Translate({1, 0, 0});
  EXPECT_TRUE(Taken().empty());
  watch.Unwatch(onKept);
}

}  // namespace
