// A link opened on the desktop that nothing there can open: the player sees a short notice over
// the game, not only a line on the console.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "platform/android.h"
#include "platform/tasks.h"
#include "support/temp_dir.h"

using namespace kb;

namespace {

class OpenUrl : public kbtest::EngineTest {
 protected:
  void SetUp() override {
    kbtest::EngineTest::SetUp();
    engine.reset();
    EngineOptions options;
    options.headless = false;  // as in the window: links go to the desktop's opener
    engine = std::make_unique<Engine>(options);
    Android::SetToastOverlay([this](std::string_view message, float) { notices.emplace_back(message); });
    _path = std::getenv("PATH");
    setenv("PATH", bin.path().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", _path.c_str(), 1);
    Android::SetToastOverlay(nullptr);
    kbtest::EngineTest::TearDown();
  }
  // The opener's answer comes back through the main-thread queue: frames until it has.
  void StepUntilNoticed(size_t notices_wanted) {
    for (int i = 0; i < 500 && notices.size() < notices_wanted; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  kb::test::TempDir bin;
  std::vector<std::string> notices;

 private:
  std::string _path;
};

TEST_F(OpenUrl, NoOpenerAtAllIsANoticeAtOnce) {
  Application::OpenURL("mailto:help@example.com?subject=&body=");
  EXPECT_EQ(notices, std::vector<std::string>{"No mail app found"});
  EXPECT_EQ(Logged(LogLevel::Warning), std::vector<std::string>{"open URL: xdg-open could not be started"});
}

TEST_F(OpenUrl, AnOpenerThatFindsNoProgramIsANoticeWhenItAnswers) {
  // xdg-open's answer when no program is there for the link, after writing down what it got.
  const std::filesystem::path asked = bin / "asked";
  kb::test::WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + asked.string() + "'\nexit 3\n");
  chmod((bin / "xdg-open").c_str(), 0755);
  Application::OpenURL("mailto:help@example.com?subject=&body=");
  StepUntilNoticed(1);
  EXPECT_EQ(notices, std::vector<std::string>{"No mail app found"});
  EXPECT_EQ(kb::test::ReadFile(asked), "mailto:help@example.com?subject=&body=");
  EXPECT_EQ(Logged(LogLevel::Warning),
            std::vector<std::string>{"open URL: xdg-open found nothing to open it with (exit 3)"});

  // One that opens it says nothing.
  kb::test::WriteFile(bin / "xdg-open", "#!/bin/sh\nexit 0\n");
  Application::OpenURL("https://example.com/");
  for (int i = 0; i < 30; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
