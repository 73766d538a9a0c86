// The game in a browser. The page (web/shell.html) mounts the saved-data folder from IndexedDB
// before this starts; from then on each animation frame runs one frame of the same loop the
// window and the headless runner run.
//   ?seed=N       the shared random generator's seed
//   ?fixedStep=1  every animation frame is one 1/60 s frame, as headless (the browser test)
#include <emscripten.h>
#include <emscripten/html5.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/headless_runner.h"
#include "app/web_presenter.h"
#include "game/Prefs.h"
#include "platform/ads.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/prefs.h"
#include "platform/services/ads/simulated_ad_network.h"
#include "platform/ui.h"
#include "render/key_codes.h"
#include "ui/StartButtonTap.h"

extern "C" {
// web/shell.html
int kb_page_query_int(const char* name, int fallback);
void kb_page_save_data();
double kb_page_modified_ms(const char* path);
double kb_page_canvas_left();
double kb_page_canvas_top();
void kb_page_console_line(const char* line);
void kb_page_started();
}

namespace {

namespace fs = std::filesystem;
using kb::app::TouchPhase;

const fs::path kDataFolder = "/data";

struct Page {
  kb::app::HeadlessRun run;
  std::optional<kb::app::WebPresenter> presenter;
  std::optional<kb::app::RunLoop> loop;
  std::map<fs::path, std::pair<double, uintmax_t>> seen;  // the data folder's files: written at, size
  std::string report;
  bool firstFrame = true;
};

Page& ThePage() {
  static Page page;
  return page;
}

// After each frame: a file in the data folder that changed is saved to IndexedDB (the page
// syncs the whole folder), and the lines the analytics stand-ins appended go to the console too.
// A file's time is asked of the page to the millisecond: the C library's stat here has whole
// seconds, and a commit of the preference store leaves the file's size as it was, so a second
// commit within the same second would not be seen.
void WatchDataFolder(Page& page) {
  std::error_code ec;
  bool changed = false;
  // The analytics stand-ins keep their files in a folder of their own inside it.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kDataFolder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const auto stamp = std::make_pair(kb_page_modified_ms(entry.path().c_str()), entry.file_size(ec));
    auto& seen = page.seen[entry.path()];
    if (seen == stamp) continue;
    const uintmax_t before = seen.second;
    seen = stamp;
    changed = true;
    if (entry.path().extension() != ".jsonl" || stamp.second <= before) continue;
    std::FILE* file = std::fopen(entry.path().c_str(), "rb");
    if (!file) continue;
    std::fseek(file, static_cast<long>(before), SEEK_SET);
    std::string added(static_cast<size_t>(stamp.second - before), '\0');
    added.resize(std::fread(added.data(), 1, added.size(), file));
    std::fclose(file);
    for (size_t at = 0; at < added.size();) {
      const size_t end = std::min(added.find('\n', at), added.size());
      const std::string line = entry.path().filename().string() + ": " + added.substr(at, end - at);
      kb_page_console_line(line.c_str());
      at = end + 1;
    }
  }
  if (changed) kb_page_save_data();
}

// The centre of the button of that name where a tap would reach it now, in the game's screen
// pixels from the bottom left; none while it is covered, hidden or switched off.
std::optional<kb::Vector2> TappableButton(std::string_view name) {
  kb::UISystem* ui = kb::UISystem::Find();
  if (!ui) return std::nullopt;
  for (kb::Canvas* canvas : ui->canvases()) {
    for (kb::Button* button : canvas->GetComponentsInChildren<kb::Button>(false)) {
      if (button->gameObject().name() != name || !button->interactable) continue;
      const auto* rect = button->GetComponent<kb::RectTransform>();
      if (!rect) continue;
      const kb::Vector2 centre = rect->screenRect().center();
      if (ui->ButtonAt(centre) == button) return centre;
    }
  }
  return std::nullopt;
}

std::string PointJson(const std::optional<kb::Vector2>& point) {
  if (!point) return "null";
  return "{\"x\":" + std::to_string(point->x) + ",\"y\":" + std::to_string(point->y) + "}";
}

void Tick() {
  Page& page = ThePage();
  kb::Engine& engine = *page.loop->engine();
  if (!page.presenter->FrameDue(engine)) return;
  if (!page.loop->Step()) {
    emscripten_cancel_main_loop();
    page.loop->Finish();
    return;
  }
  WatchDataFolder(page);
  if (page.firstFrame) {
    page.firstFrame = false;
    kb_page_started();
  }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*) {
  Page& page = ThePage();
  const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Down
                           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Move
                                                                : TouchPhase::Up;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    // Finger 0 is the mouse's: touches count from 1.
    if (t.isChanged)
      page.presenter->Touch(*page.loop->engine(), static_cast<int>(t.identifier) + 1, phase, t.targetX,
                            t.targetY);
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
  Page& page = ThePage();
  if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && !(event->buttons & 1)) return EM_FALSE;
  const TouchPhase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? TouchPhase::Down
                           : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? TouchPhase::Move
                                                                : TouchPhase::Up;
  // Placed on the canvas from the window's corner: the button's release is heard on the whole
  // window (let go beside the canvas, it still ends the press), and on a wide screen the canvas
  // stands away from the window's left edge.
  page.presenter->Touch(*page.loop->engine(), 0, phase, event->clientX - kb_page_canvas_left(),
                        event->clientY - kb_page_canvas_top());
  return EM_TRUE;
}

// The window's keys, by the browser's names. With Ctrl, Alt or Meta held a key is the browser's
// (reload, close the tab); a key the game knows is the game's alone (F3 would search the page).
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
  if (event->ctrlKey || event->altKey || event->metaKey) return EM_FALSE;
  const kb::KeyCode key = kb::render::ToKeyCode(event->key);
  if (key == kb::KeyCode::None) return EM_FALSE;
  Page& page = ThePage();
  if (!event->repeat) page.presenter->Key(*page.loop->engine(), key, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  Page& page = ThePage();
  page.presenter->Visibility(*page.loop->engine(), event->hidden != 0);
  return EM_FALSE;
}

void ListenToThePage() {
  const char* canvas = "#canvas";
  emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

}  // namespace

// The page's own calls (web/shell.html), for the browser test.
extern "C" {

// The run as the headless runner's --report file would read now.
EMSCRIPTEN_KEEPALIVE const char* kb_web_report() {
  Page& page = ThePage();
  page.report = page.loop && page.loop->engine() ? page.loop->ReportNow() : std::string("{}");
  return page.report.c_str();
}

// A finger for frame `frame` (from 1): phase 0 down, 1 move, 2 up; x, y in the game's screen
// pixels from the bottom left.
EMSCRIPTEN_KEEPALIVE void kb_web_touch_at(double frame, int finger, int phase, double x, double y) {
  Page& page = ThePage();
  if (!page.presenter || phase < 0 || phase > 2) return;
  page.presenter->TouchAtFrame(static_cast<uint64_t>(frame), finger, static_cast<TouchPhase>(phase),
                               kb::Vector2{static_cast<float>(x), static_cast<float>(y)});
}

// The saved level and cash, as the preference store holds them now.
EMSCRIPTEN_KEEPALIVE const char* kb_web_saved() {
  Page& page = ThePage();
  page.report = "{\"level\":" + std::to_string(AddOns::Prefs::UserLev()) +
                ",\"cash\":" + std::to_string(AddOns::Prefs::UserCash()) + "}";
  return page.report.c_str();
}

// The stored value of a preference key, as JSON; "null" when the store has none.
EMSCRIPTEN_KEEPALIVE const char* kb_web_pref(const char* key) {
  Page& page = ThePage();
  const kb::PrefsStore& store = kb::PrefsStore::Instance();
  page.report = store.HasKey(key) ? std::to_string(store.GetInt(key)) : std::string("null");
  return page.report.c_str();
}

// How many times the simulated ad network was asked exactly `call` ("LoadAppOpenAd <unit>").
EMSCRIPTEN_KEEPALIVE int kb_web_ad_calls(const char* call) {
  const auto* network = dynamic_cast<const kb::ads::SimulatedAdNetwork*>(kb::AdService::Shared().get());
  return network ? network->CountCalls(call) : 0;
}

// Where a tap starts play now, in the game's screen pixels from the bottom left; "null" while
// the start button is covered, hidden or not there.
EMSCRIPTEN_KEEPALIVE const char* kb_web_start_point() {
  Page& page = ThePage();
  page.report = PointJson(StartButtonTap::TappablePoint());
  return page.report.c_str();
}

// The same for the button of that name ("ContinueButton").
EMSCRIPTEN_KEEPALIVE const char* kb_web_button_point(const char* name) {
  Page& page = ThePage();
  page.report = PointJson(TappableButton(name));
  return page.report.c_str();
}

// The text of the label on the object of that name ("FPS", "Play Time"), as JSON; "null" while
// it is hidden or not there.
EMSCRIPTEN_KEEPALIVE const char* kb_web_label(const char* name) {
  Page& page = ThePage();
  page.report = "null";
  kb::UISystem* ui = kb::UISystem::Find();
  if (!ui) return page.report.c_str();
  for (kb::Canvas* canvas : ui->canvases())
    for (kb::Text* text : canvas->GetComponentsInChildren<kb::Text>(false))
      if (text->gameObject().name() == name) page.report = nlohmann::json(text->text).dump();
  return page.report.c_str();
}

EMSCRIPTEN_KEEPALIVE void kb_web_set_drawing(int on) {
  Page& page = ThePage();
  if (page.presenter) page.presenter->SetDrawing(on != 0);
}

EMSCRIPTEN_KEEPALIVE double kb_web_frames() {
  Page& page = ThePage();
  return page.loop ? static_cast<double>(page.loop->frames()) : 0.0;
}

}  // extern "C"

int main() {
  Page& page = ThePage();
  page.run.assetsRoot = "/assets";
  page.run.dataDir = kDataFolder;
  page.run.frames = -1;
  page.run.simulatedConnectivity = true;
  const int seed = kb_page_query_int("seed", -1);
  if (seed >= 0) page.run.seed = static_cast<uint32_t>(seed);
  page.presenter.emplace(kb_page_query_int("fixedStep", 0) == 1);
  page.run.presenter = &*page.presenter;
  page.loop.emplace(page.run);
  if (const std::optional<int> failed = page.loop->Start()) return *failed;
  ListenToThePage();
  emscripten_set_main_loop(Tick, 0, false);
  return 0;
}
