// SDL's events as the game's input: one finger is one touch, the mouse is finger 0, and the
// window's life reaches the engine as focus, pause and quit.
#include <gtest/gtest.h>

#include "render/key_codes.h"
#include "render/sdl_input.h"

using namespace kb;
using render::InputTranslator;
using render::ScreenMapping;
using render::WindowEventKind;

namespace {

// A 540 x 960 window drawn at twice its size (a high-density screen).
const ScreenMapping kScreen{540, 960, 1080, 1920};

// A `which` of 0 is an ordinary mouse, while SDL_TOUCH_MOUSEID marks an event that SDL made from a
// touch. The position is in window units from the top left, not in drawn pixels.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives a finger's position as fractions of the window, 0 to 1 from the top left, so `x` and
// `y` are not pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event WindowChange(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(WindowInput, TheMousesPrimaryButtonIsFingerZeroInScreenPixelsFromTheBottomLeft) {
  InputTranslator input;
  auto down = input.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), kScreen);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, WindowEventKind::PointerDown);
  EXPECT_EQ(down->fingerId, 0);
  // The point is the middle of the window unit, scaled by 2, with y turned over: (0, 0) gives 0.5
  // * 2 = 1 and 1920 - 0.5 * 2 = 1919. Likewise (270, 480) below gives 270.5 * 2 = 541 and 1920 -
  // 480.5 * 2 = 959.
  EXPECT_FLOAT_EQ(down->position.x, 1.0f) << "the window's top-left pixel, at double density";
  EXPECT_FLOAT_EQ(down->position.y, 1919.0f);
  auto up = input.Translate(MouseButton(SDL_MOUSEBUTTONUP, 270, 480), kScreen);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, WindowEventKind::PointerUp);
  EXPECT_FLOAT_EQ(up->position.x, 541.0f);
  EXPECT_FLOAT_EQ(up->position.y, 959.0f);
  // The source is still mouse 0, so the button alone decides the refusal.
  EXPECT_FALSE(input.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT), kScreen))
      << "other buttons are not touches";
}

// SDL can send a mouse event beside a touch. If both passed, one touch would count as finger 1 and
// as finger 0 at the same time.
TEST(WindowInput, MouseEventsMadeUpFromTouchesAreDroppedSoAFingerIsOneTouch) {
  InputTranslator input;
  auto finger = input.Translate(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), kScreen);
  ASSERT_TRUE(finger);
  EXPECT_EQ(finger->fingerId, 1);
  // A fraction gets no half-unit shift: 0.5 * 1080 = 540 and (1 - 0.25) * 1920 = 1440.
  EXPECT_FLOAT_EQ(finger->position.x, 540.0f);
  EXPECT_FLOAT_EQ(finger->position.y, 1440.0f);
  // (270, 240) is the finger's own spot in window units, 0.5 * 540 and 0.25 * 960, as a mouse
  // event made from that touch would carry it.
  EXPECT_FALSE(input.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID), kScreen));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(input.Translate(motion, kScreen));
  EXPECT_FALSE(input.Translate(MouseButton(SDL_MOUSEBUTTONUP, 270, 240, SDL_TOUCH_MOUSEID), kScreen));
}

// SDL's finger ids can be any numbers; the translator maps them to small ones from 1 up, since 0
// belongs to the mouse.
TEST(WindowInput, FingersKeepTheirIdsWhileDownAndFreedIdsAreReused) {
  InputTranslator input;
  EXPECT_EQ(input.Translate(Finger(SDL_FINGERDOWN, 1001, 0.1f, 0.1f), kScreen)->fingerId, 1);
  EXPECT_EQ(input.Translate(Finger(SDL_FINGERDOWN, 1002, 0.2f, 0.2f), kScreen)->fingerId, 2);
  auto moved = input.Translate(Finger(SDL_FINGERMOTION, 1002, 0.3f, 0.3f), kScreen);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->kind, WindowEventKind::PointerMove);
  EXPECT_EQ(moved->fingerId, 2);
  // The lift still carries id 1 and frees it, so 1003 can take 1 next while 1002 keeps 2.
  EXPECT_EQ(input.Translate(Finger(SDL_FINGERUP, 1001, 0.1f, 0.1f), kScreen)->fingerId, 1);
  EXPECT_EQ(input.Translate(Finger(SDL_FINGERDOWN, 1003, 0.5f, 0.5f), kScreen)->fingerId, 1)
      << "the lowest free id";
  // 1002 and 1003 are down; 1001 left the count when it was lifted.
  EXPECT_EQ(input.fingersDown(), 2u);
  EXPECT_FALSE(input.Translate(Finger(SDL_FINGERMOTION, 999, 0.5f, 0.5f), kScreen))
      << "a finger never seen down";
  EXPECT_FALSE(input.Translate(Finger(SDL_FINGERUP, 999, 0.5f, 0.5f), kScreen));
}

TEST(WindowInput, TheWindowsLifeBecomesFocusPauseAndQuit) {
  struct Case {
    Uint8 event;
    WindowEventKind kind;
  };
  InputTranslator input;
  for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_GAINED, WindowEventKind::FocusGained},
                       Case{SDL_WINDOWEVENT_FOCUS_LOST, WindowEventKind::FocusLost},
                       Case{SDL_WINDOWEVENT_MINIMIZED, WindowEventKind::Minimised},
                       Case{SDL_WINDOWEVENT_RESTORED, WindowEventKind::Restored},
                       Case{SDL_WINDOWEVENT_CLOSE, WindowEventKind::Quit}}) {
    auto out = input.Translate(WindowChange(c.event), kScreen);
    ASSERT_TRUE(out) << int(c.event);
    EXPECT_EQ(out->kind, c.kind) << int(c.event);
  }
  // SDL_QUIT is an event type of its own, not a window event, yet it must end in the same Quit as
  // the window's close.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(input.Translate(quit, kScreen)->kind, WindowEventKind::Quit);
}

TEST(WindowInput, KeysPassWithoutAutoRepeatAsTheGamesCodes) {
  InputTranslator input;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F3;
  auto down = input.Translate(key, kScreen);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->key, KeyCode::F3);
  key.key.repeat = 1;
  EXPECT_FALSE(input.Translate(key, kScreen)) << "a held key is pressed once";
  // Cleared so that the missing code, not the repeat flag, is what refuses Caps Lock.
  key.key.repeat = 0;
  key.key.keysym.sym = SDLK_CAPSLOCK;
  EXPECT_FALSE(input.Translate(key, kScreen)) << "a key the game has no code for is not passed on";
  // ToKeyCode is called directly here: an unmapped key gives KeyCode::None, where Translate gives
  // no event. The pairs take both ends of the letters and digits, and the keypad's Enter shares
  // Return's code.
  struct Case {
    SDL_Keycode sdl;
    KeyCode ours;
  };
  for (const Case c :
       {Case{SDLK_a, KeyCode::A}, Case{SDLK_z, KeyCode::Z}, Case{SDLK_0, KeyCode::Alpha0},
        Case{SDLK_9, KeyCode::Alpha9}, Case{SDLK_F12, KeyCode::F12}, Case{SDLK_ESCAPE, KeyCode::Escape},
        Case{SDLK_KP_ENTER, KeyCode::Return}, Case{SDLK_CAPSLOCK, KeyCode::None}})
    EXPECT_EQ(render::ToKeyCode(c.sdl), c.ours) << SDL_GetKeyName(c.sdl);
}

}  // namespace
