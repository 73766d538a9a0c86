// Replacing the active scene. The new scene is built aside; only once it has built completely
// does the old one go, so a bad file leaves the running scene as it was.
#include <algorithm>

#include "platform/engine/core.h"
#include "platform/engine/engine_internals.h"
#include "platform/engine/loader/loader_internal.h"
#include "platform/engine/log.h"
#include "platform/engine/object_storage.h"

namespace kb {

using internal::Core;

LoadResult Engine::LoadSceneNow(int buildIndex) {
  const int count = static_cast<int>(_settings.scenes.size());
  const std::string list = "assets/" + _options.projectSettingsPath + ": /scenes: ";
  if (buildIndex < 0 || buildIndex >= count) {
    LoadResult result{list + "scene index " + std::to_string(buildIndex) + " is not in the scene list (" +
                      std::to_string(count) + (count == 1 ? " scene)" : " scenes)")};
    Log::Error(result.error);
    return result;
  }
  return Core::LoadScene(*this, _settings.scenes[static_cast<size_t>(buildIndex)], buildIndex,
                         "/scenes/" + std::to_string(buildIndex));
}

LoadResult Engine::LoadSceneFileNow(const std::string& assetPath) {
  auto it = std::find(_settings.scenes.begin(), _settings.scenes.end(), assetPath);
  int index = it == _settings.scenes.end() ? -1 : static_cast<int>(it - _settings.scenes.begin());
  return Core::LoadScene(*this, assetPath, index);
}

LoadResult Engine::ReloadActiveSceneFromFiles() {
  AssetDatabase::Impl& read = _assets->impl();
  read.Exchange(read.aside);
  const std::string path = _activeScene->path();
  const int index = _activeScene->buildIndex();
  LoadResult result = index >= 0 ? LoadSceneNow(index) : Core::LoadScene(*this, path, index);
  // Whichever set is not used from now on stays alive, unused.
  if (!result.ok()) read.Exchange(read.aside);
  read.retired.push_back(std::move(read.aside));
  read.aside = {};
  return result;
}

void Engine::RequestSceneLoad(int buildIndex) {
  _internals->pendingSceneLoad = buildIndex;
}

namespace internal {

LoadResult Core::LoadScene(Engine& engine, const std::string& assetPath, int buildIndex,
                           const std::string& listedAt) {
  auto staging = std::make_unique<Scene>();
  staging->_path = assetPath;
  staging->_buildIndex = buildIndex;
  LoadResult result = BuildSceneFile(engine, assetPath, *staging, listedAt);
  if (!result.ok()) {
    while (!staging->_roots.empty()) DiscardSilently(*staging->_roots.back());
    Log::Error(result.error);
    return result;
  }
  Engine::Internals& state = *engine._internals;
  WalkSystems(state, [](EngineSystem& s) { s.SceneUnloading(); });
  DestroyScene(*engine._activeScene);
  // What the old scene destroyed during play goes now too: the new scene starts with none.
  state.releaseQueue.ReleaseAll();
  // Storage the old scene set aside for its play and never used: the new one sets aside its own.
  ObjectStorage::ReleaseUnused();
  state.spareObjectEntries.clear();
  engine._activeScene = std::move(staging);
  engine._clock.sceneLoadTime = engine._clock.time;
  std::vector<GameObject*> roots = engine._activeScene->rootObjects();
  Activate(roots);
  return result;
}

}  // namespace internal
}  // namespace kb
