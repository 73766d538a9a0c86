// Destroyed objects' storage: freed at the end of the frame, or paced by collection slices while
// a collector runs; a scene unload and the shut-down free everything at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/memory.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

using namespace kb;
using Lines = std::vector<std::string>;

namespace {

// Notes its object's name in `freed` when its storage is really released.
class Tracked : public Component {
  KB_COMPONENT(Tracked)

 public:
  // The log is one function-local static shared by all tests of the process, so the fixture
  // empties it around each test. Entries stand in the order the destructors ran, which is what the
  // order tests compare.
  static Lines& freed() {
    static Lines lines;
    return lines;
  }
  ~Tracked() override { freed().push_back(_label); }

 protected:
  void Awake() override { _label = name(); }  // the object may be gone when this one is freed

 private:
  std::string _label;
};

// The empty body lists no fields; the scene below names the component by its type alone.
KB_REGISTER(Tracked, s) {}

class ReleaseQueueTest : public ::testing::Test {
 protected:
  // Both files must be on disk before the game is built on their directory. The one listed scene
  // is index 0 for LoadScene.
  ReleaseQueueTest() {
    test::WriteFile(_assets / "settings/project.json", R"({"scenes": ["scenes/tracked.json"]})");
    test::WriteFile(_assets / "scenes/tracked.json", R"({"objects": [
      {"name": "S1", "components": [{"type": "Tracked"}]},
      {"name": "S2", "components": [{"type": "Tracked"}]}]})");
    _game = std::make_unique<test::HeadlessGame>(_assets.path());
    Tracked::freed().clear();
  }
  // The game goes first because its teardown may still free Tracked components, and each of those
  // adds a line. Clearing afterwards keeps them out of the next test.
  ~ReleaseQueueTest() override {
    _game.reset();
    Tracked::freed().clear();
  }

  // The object gets its name before the component is added, so Awake already finds the name it
  // copies.
  Tracked& Make(const std::string& name, Transform* parent = nullptr) {
    GameObject& o = GameObject::Create(name);
    if (parent) o.transform().SetParent(parent);
    return o.AddComponent<Tracked>();
  }

  // Looks at root objects only and gives null when none has the name.
  static GameObject* RootNamed(const std::string& name) {
    for (GameObject* o : Engine::Current().activeScene().rootObjects())
      if (o->name() == name) return o;
    return nullptr;
  }

  // Declared before the game, so the directory outlives the game that reads from it.
  test::TempDir _assets{"kickback-memory"};
  std::unique_ptr<test::HeadlessGame> _game;
};

// How a test destroys the object "V" (its Tracked component alone, for the last one).
struct DestroyWay {
  const char* name;
  void (*destroy)(Tracked& victim);
};

void PrintTo(const DestroyWay& c, std::ostream* os) {
  *os << c.name;
}

// The first two ways destroy the whole object, the third leaves the GameObject alive. Each still
// makes one queue entry, so the tests below can expect the same counts for all three.
const DestroyWay kWays[] = {
    {"DeferredObject", [](Tracked& v) { Object::Destroy(v.gameObject()); }},
    {"ImmediateObject", [](Tracked& v) { Object::DestroyImmediate(v.gameObject()); }},
    {"ComponentAlone", [](Tracked& v) { Object::Destroy(v); }},
};

class DestroyedDuringPlay : public ReleaseQueueTest, public ::testing::WithParamInterface<DestroyWay> {};

TEST_P(DestroyedDuringPlay, IsFreedAtTheEndOfItsFrameWithoutACollector) {
  Tracked& victim = Make("V");
  // The Ref can be asked about the victim after its storage is gone; the plain reference must not
  // be used by then.
  Ref<Tracked> ref = victim;
  _game->StepFrames(1);
  GetParam().destroy(victim);
  // This holds for DestroyImmediate too: it ends the object at once but leaves its storage to the
  // queue.
  EXPECT_EQ(Tracked::freed(), Lines{}) << "nothing is freed before the frame ends";
  _game->StepFrames(1);
  EXPECT_TRUE(ref.IsDestroyed());
  EXPECT_EQ(Tracked::freed(), Lines{"V"});
  EXPECT_EQ(Memory::pendingReleases(), 0u);
  // No slice was counted, so the storage was released by the end of the frame itself.
  EXPECT_EQ(Memory::stats().slices, 0u);
}

TEST_P(DestroyedDuringPlay, WaitsForASliceWhileACollectorRuns) {
  // The claim is taken before the victim is destroyed, so the end of that frame already finds a
  // collector running and leaves the storage queued.
  PacedCollection collector = PacedCollection::Begin();
  Tracked& victim = Make("V");
  Ref<Tracked> ref = victim;
  _game->StepFrames(1);
  GetParam().destroy(victim);
  // Ten frames instead of one show that the storage really waits for a slice and is not merely
  // freed a frame late.
  _game->StepFrames(10);
  EXPECT_TRUE(ref.IsDestroyed()) << "gone for the game at once";
  EXPECT_EQ(Tracked::freed(), Lines{});
  EXPECT_EQ(Memory::pendingReleases(), 1u);

  // False means that nothing is left in the queue after this slice.
  EXPECT_FALSE(Memory::CollectIncremental(1'000'000));
  EXPECT_EQ(Tracked::freed(), Lines{"V"});
  EXPECT_EQ(Memory::stats().releasedBySlices, 1u);
}

// The way's name becomes the end of the test's name, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Ways, DestroyedDuringPlay, ::testing::ValuesIn(kWays),
                         [](const auto& way) { return std::string(way.param.name); });

TEST_F(ReleaseQueueTest, SlicesReleaseOldestFirstAndAlwaysMakeProgress) {
  PacedCollection collector = PacedCollection::Begin();
  Tracked& a = Make("A");
  Make("A1", &a.transform());
  Tracked& b = Make("B");
  Tracked& c = Make("C");
  _game->StepFrames(1);
  // A (with its child A1) and B go in one frame and C in the next, which gives the queue A1, A, B,
  // C.
  Object::Destroy(a.gameObject());
  Object::Destroy(b.gameObject());
  _game->StepFrames(1);
  Object::Destroy(c.gameObject());
  _game->StepFrames(1);
  ASSERT_EQ(Memory::pendingReleases(), 4u) << "each object of a tree is queued on its own";

  EXPECT_TRUE(Memory::CollectIncremental(0)) << "a spent budget still frees one";
  EXPECT_EQ(Tracked::freed(), Lines{"A1"}) << "children before their parent";
  EXPECT_FALSE(Memory::CollectIncremental(1'000'000'000));
  EXPECT_EQ(Tracked::freed(), (Lines{"A1", "A", "B", "C"}));
  EXPECT_FALSE(Memory::CollectIncremental(1'000'000'000)) << "an empty queue has nothing to do";
  // The call that found the queue empty counts as a slice too: three calls released 1 + 3 + 0 = 4
  // objects.
  EXPECT_EQ(Memory::stats().slices, 3u);
  EXPECT_EQ(Memory::stats().releasedBySlices, 4u);
  EXPECT_EQ(Memory::stats().releasedAtFrameEnd, 0u);
}

TEST_F(ReleaseQueueTest, EndingTheCollectorHandsTheQueueBackToTheFrame) {
  PacedCollection collector = PacedCollection::Begin();
  PacedCollection second = PacedCollection::Begin();
  Object::Destroy(Make("V").gameObject());
  _game->StepFrames(2);
  // Claims add up: ending the first leaves the second, so pacing stays on and V stays queued
  // through another frame.
  collector.End();
  _game->StepFrames(1);
  EXPECT_TRUE(Memory::pacedCollection()) << "one collector still runs";
  EXPECT_EQ(Tracked::freed(), Lines{});

  // Moving hands the claim over without adding one, so the assignment below drops the last.
  PacedCollection moved = std::move(second);
  EXPECT_FALSE(second.active());
  moved = PacedCollection();  // the last claim goes by assignment
  EXPECT_FALSE(Memory::pacedCollection());
  _game->StepFrames(1);
  EXPECT_EQ(Tracked::freed(), Lines{"V"});
  EXPECT_EQ(Memory::stats().releasedAtFrameEnd, 1u);
}

TEST_F(ReleaseQueueTest, ASceneUnloadFreesEverythingAtOnceWithoutWaitingForSlices) {
  PacedCollection collector = PacedCollection::Begin();
  ASSERT_TRUE(_game->LoadScene(0));
  _game->StepFrames(1);
  Ref<GameObject> s1 = RootNamed("S1");
  ASSERT_TRUE(s1);
  // S1 and V are queued while S2 stays alive, so the second load has to free both queued storage
  // and a living object of the old scene.
  Object::Destroy(s1.Get());
  Object::Destroy(Make("V").gameObject());
  _game->StepFrames(1);
  EXPECT_EQ(Memory::pendingReleases(), 2u);

  ASSERT_TRUE(_game->LoadScene(0));
  EXPECT_EQ(Memory::pendingReleases(), 0u);
  Lines freed = Tracked::freed();
  // Sorted because the test fixes which objects are freed, not in what order.
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (Lines{"S1", "S2", "V"}));
  EXPECT_EQ(Memory::stats().slices, 0u);
  EXPECT_NE(RootNamed("S1"), nullptr) << "the new scene's objects live";
}

TEST_F(ReleaseQueueTest, ShutDownFreesWhatIsStillQueued) {
  PacedCollection collector = PacedCollection::Begin();
  Object::Destroy(Make("V").gameObject());
  // W is never destroyed by the test, so the shut-down has to free a living object as well as the
  // queued V, each exactly once.
  Make("W");
  _game->StepFrames(1);
  _game->Quit();
  Lines freed = Tracked::freed();
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (Lines{"V", "W"}));
  collector.End();  // after its engine has stopped: harmless
}

}  // namespace
