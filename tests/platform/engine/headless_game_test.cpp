// The shared headless fixture does what later tests rely on.
#include "support/headless_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

class Notices : public Component {
  KB_COMPONENT(Notices)

 public:
  // Static, so the lines can be read after the component has been destroyed; a test has to clear
  // them first.
  static std::vector<std::string>& heard() {
    static std::vector<std::string> lines;
    return lines;
  }

 protected:
  void OnApplicationPause(bool paused) override { heard().push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { heard().push_back(focused ? "focus" : "blur"); }
  void OnApplicationQuit() override { heard().push_back("quit"); }
  void OnDestroy() override { heard().push_back("destroy"); }
};

KB_REGISTER(Notices, s) {}

TEST(HeadlessGame, RunsOnAFreshDataFolderThatGoesAfterwards) {
  // Declared outside the block, so the path is still known after the game has been destroyed.
  std::filesystem::path data;
  {
    test::HeadlessGame game;
    data = game.dataDir();
    EXPECT_EQ(Application::persistentDataPath(), data);
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(std::filesystem::is_empty(data));
    // The leftover file shows that the folder is removed even when it isn't empty.
    test::WriteFile(data / "left.txt", "behind");
  }
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(HeadlessGame, StepsFramesGameSecondsAndRealSeconds) {
  test::HeadlessGame game;
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(3);
  EXPECT_EQ(Time::frameCount(), 3u);
  Time::SetTimeScale(0.5f);
  // StepSeconds counts game time: at scale 0.5 a frame advances it by 1/120 s, hence 120 frames.
  game.StepSeconds(1.0f);  // half speed: two seconds of frames
  EXPECT_EQ(Time::frameCount(), 3u + 120u);
  // Real seconds ignore the scale, so this takes 60 frames.
  game.StepRealSeconds(1.0f);
  EXPECT_EQ(Time::frameCount(), 3u + 120u + 60u);
  // 3 + 120 + 60 = 183 frames of 1/60 s.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 183.0f / 60.0f, 1e-3);
}

TEST(HeadlessGame, RaisesPauseFocusAndQuitOnObjectsBuiltInCode) {
  Notices::heard().clear();
  test::HeadlessGame game;
  // No scene is loaded here; the object exists just because code created it.
  GameObject::Create("Listener").AddComponent<Notices>();
  game.StepFrames(1);
  game.Pause(true);
  game.Focus(false);
  game.Focus(true);
  game.Pause(false);
  game.Quit();
  // Quit also destroys the objects: "destroy" is heard after "quit" while the game is still in
  // scope.
  EXPECT_EQ(Notices::heard(),
            (std::vector<std::string>{"pause", "blur", "focus", "resume", "quit", "destroy"}));
}

TEST(HeadlessGame, ALoadFailureCarriesTheLoadersMessageAndIsLogged) {
  test::HeadlessGame game;
  // The result is kept instead of asserted, so that its message can be examined as well as its
  // failure.
  const ::testing::AssertionResult loaded = game.LoadScene("scenes/no_such_scene.json");
  EXPECT_FALSE(loaded);
  EXPECT_NE(std::string(loaded.message()).find("scenes/no_such_scene.json"), std::string::npos)
      << loaded.message();
  // One failed load gives exactly one error line, not one for each layer it passes through.
  EXPECT_EQ(game.log().Count(LogLevel::Error), 1) << game.log().Dump();
  EXPECT_TRUE(game.log().Contains("no_such_scene.json"));
}

}  // namespace
}  // namespace kb
