#include "devtools/dev_tools.h"

#include <ctime>
#include <utility>

#include "devtools/line_drawer.h"
#include "game/Prefs.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"

namespace kb::devtools {

DevTools::DevTools(DevToolsOptions options) : _options(std::move(options)) {}
DevTools::~DevTools() = default;

void DevTools::Attach(Engine& engine) {
  _recorder.Begin(_options.dataDir, Random::LastSeed(), _options.scene, kFrameSeconds);
  _recorder.Watch(engine);
  if (!_options.assetsRoot.empty())
    _reload = std::make_unique<LiveReload>(_options.assetsRoot, _options.sayFor);
}

bool DevTools::TakeEvent(Engine&, const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key != SDLK_F9 && key != SDLK_F2) return false;
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
    if (key == SDLK_F9) SaveRecording();
    if (key == SDLK_F2) _physicsView = !_physicsView;
  }
  return true;
}

void DrawPhysicsView(Engine& engine, int width, int height) {
  PhysicsViewList list;
  BuildPhysicsView(engine, list);
  LineDrawer().Draw(list, width, height);
}

void DevTools::Draw(Engine& engine, int width, int height) {
  if (!_physicsView) return;
  BuildPhysicsView(engine, _physics);
  if (!_lines) _lines = std::make_unique<LineDrawer>();
  _lines->Draw(_physics, width, height);
}

void DevTools::AfterFrame(Engine& engine) {
  _recorder.AfterFrame(engine);
  if (_reload) _reload->AfterFrame(engine);
}

void DevTools::SaveRecording() {
  const FlightSave saved = _recorder.Save(_options.dataDir, AddOns::Prefs::UserLev(), std::time(nullptr));
  const std::string message = saved.error.empty() ? "Recorded " + std::to_string(_recorder.frames()) +
                                                        " frames in " + saved.file.string()
                                                  : saved.error;
  if (saved.error.empty())
    Log::Info(message);
  else
    Log::Error(message);
  if (_options.say) _options.say(message);
}

}  // namespace kb::devtools
