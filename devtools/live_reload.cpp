/*
 * Steps the asset watcher after each frame and passes the changed paths it reports to Apply. A
 * change to settings alone is only announced; any other change rebuilds the active scene. A failed
 * load's error stays in _problem until a reload succeeds.
 */
#include "devtools/live_reload.h"

#include <algorithm>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"

namespace kb::devtools {
namespace {

// An error stays up until the next save mends it.
constexpr float kErrorSeconds = 24.0f * 3600.0f;
constexpr float kNoteSeconds = 4.0f;

bool UnderSettings(const std::string& path) {
  return path.rfind("settings/", 0) == 0;
}

}  // namespace

LiveReload::LiveReload(std::filesystem::path assetsRoot, Say say)
    : _watcher(std::move(assetsRoot)), _say(std::move(say)) {}

void LiveReload::AfterFrame(Engine& engine) {
  if (_watcher.Step(kEntriesPerFrame, _changed) && !_changed.empty()) Apply(engine, _changed);
}

bool LiveReload::Apply(Engine& engine, const std::vector<std::string>& changed) {
  // `changed` must hold at least one path, as AfterFrame checks: all_of is true of an empty list,
  // and *settings would then dereference end().
  const auto settings = std::find_if(changed.begin(), changed.end(), UnderSettings);
  const bool onlySettings = std::all_of(changed.begin(), changed.end(), UnderSettings);
  if (onlySettings) {
    // The settings are read once, at launch: the scene list, the services, the analytics.
    const std::string note = "assets/" + *settings + " changed: it applies at the next start";
    Log::Info(note);
    // While a load error stands, the note goes to the log alone, so it cannot take the error's
    // place.
    if (_say && _problem.empty()) _say(note, kNoteSeconds);
    return false;
  }
  const LoadResult result = engine.ReloadActiveSceneFromFiles();
  if (!result.ok()) {
    _problem = result.error;
    if (_say) _say(_problem, kErrorSeconds);
    return false;
  }
  _problem.clear();
  ++_reloads;
  std::string note = "Reloaded " + engine.activeScene().path();
  if (settings != changed.end()) note += "; assets/" + *settings + " applies at the next start";
  Log::Info(note);
  if (_say) _say(note, kNoteSeconds);
  return true;
}

}  // namespace kb::devtools
