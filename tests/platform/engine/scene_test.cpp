// Scene loads: built aside, then swapped in; kept objects survive; a bad file changes nothing.
#include <filesystem>

#include "engine_fixture.h"
#include "platform/engine/core.h"

using namespace kb;
using kbtest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Runs each test on an engine that reads its project settings and scenes from the test data. Scene
// 0 holds A with its child A1, B and the inactive Off; scene 1 holds C alone; scene 2 names a
// component type that does not exist and cannot load.
class Scenes : public kbtest::EngineTest {
 protected:
  void SetUp() override {
    kbtest::EngineTest::SetUp();
    // The base fixture's engine must go first: make_unique builds the new one before the
    // assignment would destroy the old, so two would be alive at once.
    engine.reset();
    EngineOptions options;
    options.assetsRoot = std::filesystem::path(__FILE__).parent_path() / "data" / "assets";
    options.seed = 7;
    engine = std::make_unique<Engine>(options);
    // A fatal failure here makes GoogleTest skip the test body, so bad settings show up once and
    // not as a string of odd results.
    ASSERT_TRUE(engine->settingsError().ok()) << engine->settingsError().error;
  }
  // Lists the active scene's roots in sibling order. Inactive roots are among them, objects kept
  // across loads are not.
  std::vector<std::string> RootNames() {
    std::vector<std::string> names;
    for (GameObject* o : engine->activeScene().rootObjects()) names.push_back(o->name());
    return names;
  }
};

TEST_F(Scenes, ALoadedSceneWakesCompletelyBeforeAnythingStarts) {
  ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  // Awake runs through the whole scene, parents before children, before the first OnEnable. Off
  // adds no line because it never wakes.
  EXPECT_EQ(Take(), (Lines{"A.Awake", "A1.Awake", "B.Awake", "A.OnEnable", "A1.OnEnable", "B.OnEnable"}));
  Step();
  EXPECT_EQ(Take(), (Lines{"A.Start", "A1.Start", "B.Start", "A.Update", "A1.Update", "B.Update",
                           "A.LateUpdate", "A1.LateUpdate", "B.LateUpdate"}));
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  EXPECT_EQ(engine->activeScene().path(), "scenes/first.json");
}

TEST_F(Scenes, TimeSettingsAndApplicationValuesComeFromTheProjectSettings) {
  EXPECT_EQ(Application::version(), "3.2.1");
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.1f);
  EXPECT_EQ(Application::targetFrameRate(), 30);
  EXPECT_EQ(Screen::width(), 800);
  // One frame of 1 s against a maximum of 0.1 s: deltaTime is cut to 0.1, while the unscaled and
  // real times keep the full second.
  Step(1, 1.0f);  // a long frame is cut to the largest frame step
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 1.0f);
  Application::OpenURL("mailto:help@example.com?subject=&body=");
  Application::OpenURL("--version");  // the desktop opener would take it as an option
  EXPECT_EQ(engine->openedUrls(), (Lines{"mailto:help@example.com?subject=&body="}));
}

TEST_F(Scenes, AReloadDestroysEverythingButTheKeptObjects) {
  ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  Recorder& kept = Make("Kept");
  Object::DontDestroyOnLoad(kept.gameObject());
  Ref<Recorder> keptRef = kept;
  Ref<GameObject> a = GameObject::FindWithTag("Untagged");
  Step(30);
  Take();
  ASSERT_TRUE(engine->LoadSceneNow(1).ok());
  // Each old root is finished, children included, before the next: disabled first, then destroyed.
  // C wakes only after that, and Kept is missing because the load runs none of its hooks.
  EXPECT_EQ(Take(), (Lines{"A.OnDisable", "A1.OnDisable", "A.OnDestroy", "A1.OnDestroy", "B.OnDisable",
                           "B.OnDestroy", "C.Awake", "C.OnEnable"}))
      << "the never-active object had no Awake, so no OnDestroy";
  EXPECT_TRUE(a.IsDestroyed());
  EXPECT_TRUE(keptRef.IsValid());
  EXPECT_EQ(RootNames(), (Lines{"C"}));
  // The time since the load starts again at zero while the game's own time runs on from the 30
  // frames before.
  EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);
  EXPECT_GT(Time::time(), 0.4f);
  Step();
  // Kept had its Start in the earlier frames, so only C starts here; Kept woke first and so
  // updates first.
  EXPECT_EQ(Take(), (Lines{"C.Start", "Kept.Update", "C.Update", "Kept.LateUpdate", "C.LateUpdate"}));
}

TEST_F(Scenes, LoadingTheSameSceneAgainBuildsFreshObjectsFromTheFile) {
  ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  Step();
  Ref<GameObject> a(*engine->activeScene().rootObjects()[0]);
  a->SetName("Renamed");
  a->transform().SetLocalPosition({1, 2, 3});
  engine->activeScene().rootObjects()[1]->SetActive(false);
  Take();
  ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  EXPECT_TRUE(a.IsDestroyed());
  EXPECT_EQ(RootNames(), (Lines{"A", "B", "Off"}));
  GameObject& fresh = *engine->activeScene().rootObjects()[0];
  EXPECT_EQ(fresh.transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_TRUE(engine->activeScene().rootObjects()[1]->activeSelf());
  const Lines events = Take();
  // The old scene's teardown hooks come first in the list; the last six are the new objects
  // waking.
  const Lines woke(events.end() - 6, events.end());
  EXPECT_EQ(woke, (Lines{"A.Awake", "A1.Awake", "B.Awake", "A.OnEnable", "A1.OnEnable", "B.OnEnable"}));
}

TEST_F(Scenes, ARequestedLoadHappensAtTheEndOfTheFrame) {
  ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  Step();
  auto& b = *engine->activeScene().rootObjects()[1]->GetComponent<Recorder>();
  // LoadScene only leaves a request, so B can ask for it from inside its own Update.
  b.onUpdate = [](Recorder&) { SceneManager::LoadScene(1); };
  Take();
  Step();
  Lines frame = Take();
  ASSERT_GE(frame.size(), 6u);
  // Everything started a frame earlier, so three Updates and three LateUpdates fill places 0 to 5
  // before any teardown.
  EXPECT_EQ(frame[5], "B.LateUpdate") << "the frame finishes first";
  EXPECT_EQ(frame.back(), "C.OnEnable");
  EXPECT_TRUE(engine->lastLoadResult().ok());
  EXPECT_EQ(RootNames(), (Lines{"C"}));
}

TEST_F(Scenes, ABadSceneLeavesTheRunningOneAsItWas) {
  ASSERT_TRUE(engine->LoadSceneNow(1).ok());
  Take();
  LoadResult result = engine->LoadSceneNow(2);
  const std::string expected =
      "assets/scenes/broken.json: /objects/1/components/0/type: unknown component type \"Nonexistent\"";
  EXPECT_EQ(result.error, expected);
  EXPECT_EQ(Logged(LogLevel::Error), (Lines{expected}));
  EXPECT_TRUE(Take().empty()) << "no hook of either scene ran";
  EXPECT_EQ(RootNames(), (Lines{"C"}));
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);

  // The same failure by way of a request: it comes out in lastLoadResult once the frame has ended.
  SceneManager::LoadScene(2);
  Step();
  EXPECT_EQ(engine->lastLoadResult().error, expected);
  SceneManager::LoadScene(7);
  Step();
  EXPECT_EQ(engine->lastLoadResult().error,
            "assets/settings/project.json: /scenes: scene index 7 is not in the scene list (3 scenes)");
  EXPECT_EQ(RootNames(), (Lines{"C"}));
  // The one object left is C, so what was built before the error has been removed too.
  EXPECT_EQ(internal::Core::StateOf(*engine).objects.size(), 1u) << "nothing of the bad file is left";
}

}  // namespace

namespace {

// Roots taken out from the front, the middle and the end keep the others in order, each knowing
// its place; a root put back, moved or re-parented meanwhile lands where it should.
TEST_F(Scenes, RootsTakenOutAnywhereLeaveTheRestInOrder) {
  std::vector<GameObject*> made;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) made.push_back(&GameObject::Create(name));
  const auto names = [&] {
    std::string all;
    for (GameObject* o : engine->activeScene().rootObjects()) all += o->name();
    return all;
  };
  Object::DestroyImmediate(*made[0]);  // the front
  Object::DestroyImmediate(*made[3]);  // the middle
  EXPECT_EQ(names(), "bcefg");
  // With b, c, e, f and g left, e has moved up from place 4 to 2.
  EXPECT_EQ(made[4]->transform().GetSiblingIndex(), 2);
  Object::DestroyImmediate(*made[6]);  // the end
  Object::DestroyImmediate(*made[2]);
  // Taking b under f removes it from the roots just as destroying it would: b, e, f becomes e, f.
  made[1]->transform().SetParent(&made[5]->transform());
  EXPECT_EQ(names(), "ef");
  GameObject& h = GameObject::Create("h");
  // Index 5 is past the end of e, f, h, so e lands last.
  made[4]->transform().SetSiblingIndex(5);
  EXPECT_EQ(names(), "fhe");
  // A root put back joins at the end: f, h, e, b, and without h, b stands at 2.
  made[1]->transform().SetParent(nullptr);
  Object::DestroyImmediate(h);
  EXPECT_EQ(names(), "feb");
  EXPECT_EQ(made[1]->transform().GetSiblingIndex(), 2);
  Object::DestroyImmediate(*made[5]);
  Object::DestroyImmediate(*made[4]);
  EXPECT_EQ(names(), "b");
}

}  // namespace
