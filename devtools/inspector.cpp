/*
 * Splits SDL events between ImGui and the game, and runs one ImGui frame for all the panels.
 * TakeEvent sends each event to a helper by type; the helper passes on to Feed what ImGui should
 * see and returns whether the game must be kept from it. Feed keeps the pointer and button state
 * that Draw later hands to ImGui. After each frame Draw records the windows' rectangles, against
 * which later presses and wheel turns are tested, and lets go the key releases held back. The
 * _game sets remember which presses the game saw, so that their releases go there too.
 */
#include "devtools/inspector.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <stdexcept>

namespace kb::devtools {
namespace {

// SDL counts buttons from 1, so the left button gives bit 0 and button 4 gives 8. A number outside
// 1 to 5 gives 0, which sets, clears and matches nothing in the masks.
uint32_t ButtonBit(uint8_t button) {
  return button >= 1 && button <= 5 ? 1u << (button - 1) : 0u;
}

}  // namespace

Inspector::Inspector(SDL_Window* window) : _window(window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Window places are not written to the working folder: each run opens them where it starts.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().Alpha = 0.94f;
  if (!ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext()) ||
      !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui::DestroyContext();
    throw std::runtime_error("the inspector cannot draw (Dear ImGui's OpenGL 3 back end did not start)");
  }
}

Inspector::~Inspector() {
  // The back ends shut down before the ImGui context they were started under, and the OpenGL one
  // deletes GL objects, so the window's GL context must still be current.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void Inspector::AddPanel(InspectorPanel panel) {
  _panels.push_back(std::move(panel));
}

// Draw does nothing while closed, so closing does its clean-up here: no stale rectangle can catch
// a press, and ImGui is not left with a key held down until the next opening. _buttonsHeld stays,
// so TakeMouseButton can still claim the release of a press made on the inspector.
void Inspector::SetOpen(bool open) {
  _open = open;
  if (open) return;
  _rects.clear();
  ReleaseLateKeys();
}

bool Inspector::OverWindow(float x, float y) const {
  for (const InspectorRect& rect : _rects)
    if (rect.Contains(x, y)) return true;
  return false;
}

void Inspector::Feed(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      _mouseX = static_cast<float>(event.motion.x);
      _mouseY = static_cast<float>(event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      _mouseX = static_cast<float>(event.button.x);
      _mouseY = static_cast<float>(event.button.y);
      _buttonsHeld |= ButtonBit(event.button.button);
      // Kept apart from the held bits so that a click begun and ended between two frames still
      // reads as down in the next Draw.
      _buttonsPressed |= ButtonBit(event.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      _buttonsHeld &= ~ButtonBit(event.button.button);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      FeedKey(event);
      return;
    default:
      break;
  }
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void Inspector::FeedKey(const SDL_Event& event) {
  const SDL_Scancode code = event.key.keysym.scancode;
  // ImGui has not yet drawn a frame with this key down, so its release waits in the queue until
  // ReleaseLateKeys.
  if (event.type == SDL_KEYUP && _keysPressed.count(code)) {
    _lateKeyUps.push_back(event);
    return;
  }
  if (event.type == SDL_KEYDOWN) _keysPressed.insert(code);
  ImGui_ImplSDL2_ProcessEvent(&event);
  // The modifiers as they were with this key, not as SDL holds them after the whole batch.
  ImGuiIO& io = ImGui::GetIO();
  const Uint16 mod = event.key.keysym.mod;
  io.KeyCtrl = (mod & KMOD_CTRL) != 0;
  io.KeyShift = (mod & KMOD_SHIFT) != 0;
  io.KeyAlt = (mod & KMOD_ALT) != 0;
  io.KeySuper = (mod & KMOD_GUI) != 0;
}

void Inspector::ReleaseLateKeys() {
  // Emptied before the loop, or FeedKey would take each release for a late one and queue it again.
  _keysPressed.clear();
  std::vector<SDL_Event> ups;
  ups.swap(_lateKeyUps);
  for (const SDL_Event& up : ups) FeedKey(up);
}

bool Inspector::TakeMouseButton(const SDL_Event& event) {
  const uint32_t bit = ButtonBit(event.button.button);
  const auto x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (!_open) {
      _gameButtons |= bit;
      return false;
    }
    // ImGui's own capture flag dates from the last frame drawn, before the pointer's latest
    // moves: where the press lands decides, or a widget still held (a drag, a field typed in).
    const bool onWindow = OverWindow(x, y) || ImGui::IsAnyItemActive();
    Feed(event);
    if (!onWindow && event.button.button == SDL_BUTTON_LEFT && _sceneClick)
      _sceneClick(event.button.x, event.button.y);
    return true;
  }
  // The game saw this button go down, so it gets the release even if the inspector has opened
  // since; ImGui is only told of it.
  if (_gameButtons & bit) {
    _gameButtons &= ~bit;
    if (_open) Feed(event);
    return false;
  }
  // A button still held from a press on the inspector keeps its release here even after closing,
  // so the game gets no release without a press.
  const bool ours = _open || (_buttonsHeld & bit);
  if (ours) Feed(event);
  return ours;
}

bool Inspector::TakeKey(const SDL_Event& event) {
  const SDL_Keycode key = event.key.keysym.sym;
  if (event.type == SDL_KEYUP && _gameKeys.erase(key)) {
    if (_open) Feed(event);
    return false;
  }
  if (!_open) {
    if (event.type == SDL_KEYDOWN) _gameKeys.insert(key);
    return false;
  }
  // ImGui gets the key before the question who owns it. If no field wants the keyboard, a press
  // goes to the game as well and is noted in _gameKeys; a release that reaches this point belongs
  // to no press the game saw, so it is kept back.
  Feed(event);
  if (ImGui::GetIO().WantCaptureKeyboard) return true;
  if (event.type == SDL_KEYDOWN) _gameKeys.insert(key);
  return event.type == SDL_KEYUP;
}

bool Inspector::TakeFinger(const SDL_Event& event) {
  // SDL also makes up mouse events from the finger, which drive ImGui and the pick; the finger
  // itself goes to the game only when the game saw it touch down.
  const SDL_FingerID finger = event.tfinger.fingerId;
  if (event.type == SDL_FINGERDOWN) {
    if (_open) return true;
    _gameFingers.insert(finger);
    return false;
  }
  if (_gameFingers.count(finger)) {
    if (event.type == SDL_FINGERUP) _gameFingers.erase(finger);
    return false;
  }
  return true;
}

bool Inspector::TakeEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return TakeMouseButton(event);
    case SDL_MOUSEMOTION: {
      if (_open) Feed(event);
      // A drag the game began stays the game's; other moves matter to nobody else while open.
      return _gameButtons == 0 && (_open || _buttonsHeld != 0);
    }
    case SDL_MOUSEWHEEL: {
      if (!_open) return false;
      // Tested at the pointer position Feed last stored. Over the bare scene the wheel reaches
      // both ImGui and the game.
      const bool onWindow = OverWindow(_mouseX, _mouseY);
      Feed(event);
      return onWindow;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return TakeFinger(event);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return TakeKey(event);
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      if (!_open) return false;
      Feed(event);
      return true;
    default:
      if (_open) Feed(event);
      return false;
  }
}

void Inspector::Draw(Engine& engine, bool shown) {
  if (!_open) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Set after the SDL back end's NewFrame, which fills in the mouse from SDL's own state, and
  // before ImGui::NewFrame, which reads it.
  io.MousePos = ImVec2(_mouseX, _mouseY);
  for (int i = 0; i < 5; ++i) io.MouseDown[i] = ((_buttonsHeld | _buttonsPressed) >> i) & 1u;
  _buttonsPressed = 0;
  ImGui::NewFrame();
  const ImVec2 display = io.DisplaySize;
  for (InspectorPanel& panel : _panels) {
    ImGui::SetNextWindowPos(ImVec2(panel.x * display.x, panel.y * display.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(panel.width * display.x, panel.height * display.y),
                             ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, whose panel is then skipped, but End has to
    // follow either way.
    if (ImGui::Begin(panel.title.c_str())) panel.draw(engine);
    ImGui::End();
  }
  ImGui::Render();
  if (shown) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  RememberWindowRects();
  ReleaseLateKeys();
}

// Walks ImGui's own window list rather than the panels, so an open dropdown that hangs outside its
// panel counts too. Windows that let the mouse through are left out, as a press there is meant for
// what lies beneath.
void Inspector::RememberWindowRects() {
  _rects.clear();
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    const ImRect r = window->Rect();
    _rects.push_back({r.Min.x, r.Min.y, r.Max.x, r.Max.y});
  }
}

}  // namespace kb::devtools
