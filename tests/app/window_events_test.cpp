// The window's keys as SDL delivers them, through the presenter's event handling, on the
// shipped game headless: Escape backs out of a panel or quits, F11 asks for full screen; and a
// page's Escape, which backs out the same but never quits.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/window_sdl_events.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/headless_game.h"
#include "ui/PanelManager.h"

namespace kb::app {
namespace {

class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadScene(0));
    game.StepSeconds(6.0f);  // past the splash, at the pre-play menu
  }

  void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    events.Handle(game.engine(), event, screen);
  }
  // Down and up, then a frame, as a press in the window comes.
  void Press(SDL_Keycode key) {
    Key(SDL_KEYDOWN, key);
    Key(SDL_KEYUP, key);
    game.StepFrames(1);
  }

  PanelManager& Panel(PanelType type) {
    for (Canvas* canvas : UISystem::Find()->canvases())
      for (PanelManager* panel : canvas->GetComponentsInChildren<PanelManager>(true))
        if (panel->panelCategory == type) return *panel;
    ADD_FAILURE() << "no panel of that kind in the shipped scene";
    throw std::runtime_error("no panel");
  }
  void Open(PanelManager& panel) {
    panel.OpenPanel();
    game.StepSeconds(1.0f);
  }

  test::HeadlessGame game;
  int fullScreenSwitches = 0;
  SdlWindowEvents events{{[this] { ++fullScreenSwitches; }, nullptr}};
  render::ScreenMapping screen{1080, 1920, 1080, 1920};
};

TEST_F(WindowKeys, EscapeClosesTheSettingsPanelAndWithNoPanelOpenQuits) {
  PanelManager& settings = Panel(PanelType::Settings);
  Open(settings);
  Press(SDLK_ESCAPE);
  EXPECT_FALSE(settings.isActive);
  EXPECT_FALSE(game.engine().quitRequested()) << "the first Escape only closes the panel";
  game.StepSeconds(1.0f);
  Press(SDLK_ESCAPE);
  EXPECT_TRUE(game.engine().quitRequested());
}

TEST_F(WindowKeys, EscapeClosesTheNoConnectionPanelAndTheGameRunsAgain) {
  PanelManager& offline = Panel(PanelType::NoInternetPanel);
  Open(offline);
  game.StepRealSeconds(1.0f);  // the panel has paused the game by now
  ASSERT_EQ(Time::timeScale(), 0.0f);
  Press(SDLK_ESCAPE);
  EXPECT_FALSE(offline.isActive);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(game.engine().quitRequested());
}

TEST_F(WindowKeys, EscapeLeavesTheRewardPanelOpenAndTheGameRunning) {
  PanelManager& reward = Panel(PanelType::LevelCompletePanel);
  Open(reward);
  Press(SDLK_ESCAPE);
  EXPECT_TRUE(reward.isActive);
  EXPECT_FALSE(game.engine().quitRequested());
}

TEST_F(WindowKeys, F11SwitchesFullScreenOncePerPressAndTheGameDoesNotSeeIt) {
  Press(SDLK_F11);
  EXPECT_EQ(fullScreenSwitches, 1);
  Key(SDL_KEYDOWN, SDLK_F11);
  Key(SDL_KEYDOWN, SDLK_F11, true);  // held: the key repeats
  Key(SDL_KEYDOWN, SDLK_F3);         // the overlays' key is the game's
  game.StepFrames(1);
  EXPECT_FALSE(Input::GetKey(KeyCode::F11));
  EXPECT_TRUE(Input::GetKey(KeyCode::F3));
  Key(SDL_KEYUP, SDLK_F11);
  Key(SDL_KEYUP, SDLK_F3);
  EXPECT_EQ(fullScreenSwitches, 2);
  EXPECT_FALSE(game.engine().quitRequested());
}

TEST_F(WindowKeys, APagesEscapeClosesAPanelButWithNoPanelOpenTheGameStays) {
  WindowEvents page{{nullptr, nullptr, /*mayQuit=*/false}};
  const auto press = [&](KeyCode key) {
    page.Apply(game.engine(), {render::WindowEventKind::KeyDown, 0, {}, key});
    page.Apply(game.engine(), {render::WindowEventKind::KeyUp, 0, {}, key});
    game.StepFrames(1);
  };
  PanelManager& settings = Panel(PanelType::Settings);
  Open(settings);
  press(KeyCode::Escape);
  EXPECT_FALSE(settings.isActive);
  game.StepSeconds(1.0f);
  press(KeyCode::Escape);
  EXPECT_FALSE(game.engine().quitRequested()) << "a page cannot close its tab; stopping would leave it dead";
  EXPECT_EQ(BackOut(game.engine(), false), BackOutcome::Stayed);
}

}  // namespace
}  // namespace kb::app
