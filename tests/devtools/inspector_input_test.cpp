// The inspector over the shipped game in an offscreen window, as `kickback --dev` runs it: what
// is pressed or typed on an inspector window reaches neither the game nor the flight recorder,
// and a press the game began before the inspector opened still ends in the game.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/AdsManager.h"
#include "app/replay/replay_file.h"
#include "app/replay/replay_player.h"
#include "app/window_presenter.h"
#include "devtools/inspector.h"
#include "game/Prefs.h"
#include "gun/GunController.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/engine/camera.h"
#include "platform/input.h"
#include "platform/services/ads/simulated_ad_network.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

constexpr int kWidth = 270, kHeight = 480;

class InspectorInput : public ::testing::Test {
 protected:
  InspectorInput() {
    AdsManager::ResetRun();
    AdService::Override(
        std::make_shared<ads::SimulatedAdNetwork>(ads::AdNetworkSettings{}, /*autoClose=*/true));
  }
  ~InspectorInput() override {
    if (engine) engine->Shutdown();
    if (presenter) presenter->Detach(*engine);
    presenter.reset();
    engine.reset();
    AdService::Override(nullptr);
    AdsManager::ResetRun();
  }

  void SetUp() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app::WindowParts parts;
    render::WindowOptions window;
    window.offscreen = true;
    window.width = kWidth;
    window.height = kHeight;
    std::string error;
    ASSERT_TRUE(parts.Open(window, &error)) << error;
    EngineOptions options;
    options.assetsRoot = KB_ASSETS_DIR;
    options.dataDir = data.path();
    options.seed = 1;
    options.headless = false;
    engine = std::make_unique<Engine>(options);
    devtools::DevToolsOptions tools;
    tools.dataDir = data.path();
    presenter = std::make_unique<app::WindowPresenter>(std::move(parts), tools);
    ASSERT_TRUE(presenter->Attach(*engine));
    ASSERT_TRUE(engine->LoadSceneNow(0).ok());
    Frames(3);
  }

  devtools::DevTools& tools() { return *presenter->tools(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(presenter->BeginFrame(*engine, frames, false));
      presenter->EndFrame(*engine, frames, false);
      ++frames;
      // As the run loop does: the game has the player's attention once its first frame is up.
      if (frames == 1) engine->RaiseFocus(true);
    }
  }

  static void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
  }
  static void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void ToggleInspector() {
    Key(SDL_KEYDOWN, SDLK_F1);
    Key(SDL_KEYUP, SDLK_F1);
    Frames(2);
  }
  // A window of the inspector at the top left, with a text field to type into.
  void AddTypingPanel() {
    ASSERT_NE(tools().inspector(), nullptr);
    tools().inspector()->AddPanel(
        {"Typing",
         [this](Engine&) {
           if (ImGui::InputText("text", typed, sizeof typed, ImGuiInputTextFlags_EnterReturnsTrue)) ++entered;
         },
         0.04f, 0.02f, 0.74f, 0.25f});
    Frames(2);
  }

  size_t RecordedInput() const { return presenter->tools()->recorder().Snapshot().input.size(); }

  TempDir data;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<app::WindowPresenter> presenter;
  uint64_t frames = 0;
  char typed[64] = "";
  int entered = 0;
};

TEST_F(InspectorInput, F1ShowsAndHidesTheInspectorAndNeverReachesTheGame) {
  const size_t before = RecordedInput();
  EXPECT_FALSE(tools().inspectorOpen());
  ToggleInspector();
  EXPECT_TRUE(tools().inspectorOpen());
  ToggleInspector();
  EXPECT_FALSE(tools().inspectorOpen());
  EXPECT_EQ(RecordedInput(), before);
}

TEST_F(InspectorInput, APressOnAnInspectorWindowReachesNeitherTheGameNorTheRecorder) {
  ToggleInspector();
  AddTypingPanel();
  ASSERT_TRUE(tools().inspector()->OverWindow(60, 60));
  const size_t before = RecordedInput();
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 60);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  Mouse(SDL_MOUSEBUTTONUP, 60, 60);
  Frames(2);
  EXPECT_EQ(RecordedInput(), before);

  // The same press with the inspector closed is the game's: the recorder notes down and up.
  ToggleInspector();
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 60);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 1);
  Mouse(SDL_MOUSEBUTTONUP, 60, 60);
  Frames(1);
  EXPECT_EQ(RecordedInput(), before + 2);
}

TEST_F(InspectorInput, KeysTypedIntoAFieldStayInTheInspectorAndOthersReachTheGame) {
  ToggleInspector();
  AddTypingPanel();
  // Not typing: a key is the game's.
  size_t before = RecordedInput();
  Key(SDL_KEYDOWN, SDLK_a);
  Key(SDL_KEYUP, SDLK_a);
  Frames(1);
  EXPECT_EQ(RecordedInput(), before + 2);

  // A click into the text field: now keys are ImGui's alone.
  const std::vector<devtools::InspectorRect>& rects = tools().inspector()->windowRects();
  ASSERT_FALSE(rects.empty());
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 45);
  Frames(1);
  Mouse(SDL_MOUSEBUTTONUP, 60, 45);
  Frames(2);
  ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard) << "the click did not land in the text field";
  before = RecordedInput();
  Key(SDL_KEYDOWN, SDLK_a);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = 'a';
  SDL_PushEvent(&text);
  Key(SDL_KEYUP, SDLK_a);
  Frames(2);
  EXPECT_EQ(RecordedInput(), before);
  EXPECT_STREQ(typed, "a");
  // Enter pressed and let go between two frames, as a quick tap or a tool sends it, still counts.
  Key(SDL_KEYDOWN, SDLK_RETURN);
  Key(SDL_KEYUP, SDLK_RETURN);
  Frames(2);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(RecordedInput(), before);
}

TEST_F(InspectorInput, APressTheGameBeganEndsInTheGameWhenTheInspectorOpensMeanwhile) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 300);
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  ToggleInspector();
  Mouse(SDL_MOUSEBUTTONUP, 100, 300);
  Frames(2);
  EXPECT_EQ(Input::touchCount(), 0) << "the game never heard the release";
}

TEST_F(InspectorInput, AClickInTheSceneSelectsWhatIsUnderItInsteadOfFiring) {
  GunController* gun = GunController::instance.Get();
  ASSERT_NE(gun, nullptr);
  GameObject& body = gun->gunTr->gameObject();
  const Vector3 onScreen = Camera::main()->WorldToScreenPoint(body.transform().position());
  // Offscreen, the window's points are the drawable's pixels; the window counts y from the top.
  const int x = static_cast<int>(onScreen.x), y = kHeight - static_cast<int>(onScreen.y);
  ToggleInspector();
  ASSERT_FALSE(tools().inspector()->OverWindow(static_cast<float>(x), static_cast<float>(y)))
      << "an inspector window covers the gun at " << x << ", " << y;
  const size_t before = RecordedInput();
  Mouse(SDL_MOUSEBUTTONDOWN, x, y);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  Mouse(SDL_MOUSEBUTTONUP, x, y);
  Frames(1);
  EXPECT_EQ(RecordedInput(), before);
  GameObject* picked = tools().scenePanels().selected();
  ASSERT_NE(picked, nullptr);
  bool onGun = false;
  for (Transform* t = &picked->transform(); t; t = t->parent()) onGun = onGun || t == &body.transform();
  EXPECT_TRUE(onGun) << "selected " << picked->name();
}

// Paused, the window runs no frame of the game; F6 lets exactly one through each time.
TEST_F(InspectorInput, F5PausesAndF6StepsOneFrameAtATime) {
  const uint64_t frame = engine->clock().frameCount;
  const double time = engine->clock().time;
  // Pause, then two steps, all before the next frame: exactly two frames run.
  Key(SDL_KEYDOWN, SDLK_F5);
  Key(SDL_KEYUP, SDLK_F5);
  for (int i = 0; i < 2; ++i) {
    Key(SDL_KEYDOWN, SDLK_F6);
    Key(SDL_KEYUP, SDLK_F6);
  }
  Frames(2);
  ASSERT_TRUE(tools().frameGate().paused());
  EXPECT_EQ(engine->clock().frameCount, frame + 2);
  EXPECT_NEAR(engine->clock().time, time + 2 * devtools::DevTools::kFrameSeconds, 1e-6);

  // Still paused: the presenter holds the next frame until the game quits (or resumes).
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  presenter->BeginFrame(*engine, frames, false);
  EXPECT_TRUE(engine->quitRequested());
  EXPECT_EQ(engine->clock().frameCount, frame + 2);
  EXPECT_TRUE(tools().frameGate().paused());
}

// What the inspector did (picks, presses on its windows, a pause with single steps) leaves the
// recording a replay of the game as it ran: every hash matches.
// The ad network as the game sets it up from its settings, as a replay sets it up too.
class InspectorRecording : public InspectorInput {
 protected:
  void SetUp() override {
    AdService::Override(nullptr);
    InspectorInput::SetUp();
  }
};

TEST_F(InspectorRecording, ARunWithTheInspectorAtWorkStillReplays) {
  ToggleInspector();
  AddTypingPanel();
  for (int i = 0; i < 4; ++i) {
    Mouse(SDL_MOUSEBUTTONDOWN, 60, 60);  // on a window
    Mouse(SDL_MOUSEBUTTONUP, 60, 60);
    Frames(10);
    Mouse(SDL_MOUSEBUTTONDOWN, 170, 330);  // in the scene: a pick
    Mouse(SDL_MOUSEBUTTONUP, 170, 330);
    Frames(10);
  }
  Key(SDL_KEYDOWN, SDLK_F5);
  Key(SDL_KEYUP, SDLK_F5);
  for (int i = 0; i < 3; ++i) {
    Key(SDL_KEYDOWN, SDLK_F6);
    Key(SDL_KEYUP, SDLK_F6);
  }
  Frames(3);
  Key(SDL_KEYDOWN, SDLK_F5);
  Key(SDL_KEYUP, SDLK_F5);
  ToggleInspector();
  // The game's own presses with the inspector closed, so there is input in the recording.
  for (int i = 0; i < 3; ++i) {
    Mouse(SDL_MOUSEBUTTONDOWN, 135, 360);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, 135, 360);
    Frames(30);
  }
  Frames(150);
  const app::Replay recorded = tools().recorder().Snapshot();
  ASSERT_GE(recorded.hashes.size(), 3u);
  ASSERT_FALSE(recorded.input.empty());
  const std::filesystem::path file = data.path() / "inspected.json";
  ASSERT_EQ(app::SaveReplay(recorded, file), "");
  // One engine at a time: the window's run ends before the replay's begins.
  engine->Shutdown();
  presenter->Detach(*engine);
  presenter.reset();
  engine.reset();
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  const int code = app::PlayReplay({file, KB_ASSETS_DIR, false}, stream, stream);
  std::fclose(stream);
  const std::string out = buffer ? std::string(buffer, size) : "";
  std::free(buffer);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("every hash matches"), std::string::npos) << out;
}

// The preferences window: a key and a value typed into its last row, then Enter, are written
// through the game's store, where the game reads them; a value that is no number writes nothing.
// Neither reaches the game or the recorder.
TEST_F(InspectorInput, AKeyAndValueTypedIntoThePreferencesAreWhatTheGameReads) {
  ToggleInspector();
  // Moved and made large enough for a test window this small (a level maker drags it so).
  ASSERT_NE(ImGui::FindWindowByName("Preferences"), nullptr);
  ImGui::SetWindowPos("Preferences", ImVec2(10, 10));
  ImGui::SetWindowSize("Preferences", ImVec2(250, 220));
  Frames(2);
  const ImGuiWindow* prefs = ImGui::FindWindowByName("Preferences");
  // The last row: the new key's box on the left half, the value's box next to it.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float left = prefs->Pos.x + style.WindowPadding.x;
  const float width = prefs->Size.x - 2 * style.WindowPadding.x;
  const int rowY =
      static_cast<int>(prefs->Pos.y + prefs->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() / 2);
  const int keyX = static_cast<int>(left + width * 0.25f);
  const int valueX = static_cast<int>(left + width * 0.5f + style.ItemSpacing.x +
                                      (width * 0.5f - style.ItemSpacing.x) * 0.25f);
  const auto click = [&](int x, int y) {
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    Frames(2);
  };
  const auto type = [&](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
    Frames(1);
  };
  const auto enter = [&] {
    Key(SDL_KEYDOWN, SDLK_RETURN);
    Frames(1);
    Key(SDL_KEYUP, SDLK_RETURN);
    Frames(2);
  };
  const size_t before = RecordedInput();
  ASSERT_EQ(AddOns::Prefs::TutNode(), 0);
  click(keyX, rowY);
  type("TutorialNode");
  click(valueX, rowY);
  type("5");
  enter();
  EXPECT_EQ(AddOns::Prefs::TutNode(), 5);

  click(valueX, rowY);
  type("x");  // "5x"
  enter();
  EXPECT_EQ(AddOns::Prefs::TutNode(), 5) << "refused";
  EXPECT_EQ(RecordedInput(), before);
}

}  // namespace
}  // namespace kb::test
