// The store the game reaches through PrefsStore::Instance(): one per engine, closed with it.
#include <filesystem>
#include <memory>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/prefs.h"

namespace kb {
namespace {

struct OpenStore {
  std::unique_ptr<PrefsStore> store;
  std::filesystem::path dataDir;  // the folder it was opened for
};

OpenStore& Open() {
  static OpenStore open;
  return open;
}

}  // namespace

PrefsStore& PrefsStore::Instance() {
  Engine* engine = Engine::CurrentOrNull();
  KB_ASSERT(engine, "PrefsStore::Instance() needs a running engine for its data folder");
  OpenStore& open = Open();
  // A store left open by an engine that is gone (or was used after its shutdown) is not this one's.
  const std::filesystem::path& dataDir = Application::persistentDataPath();
  if (open.store && open.dataDir != dataDir) CloseInstance();
  if (!open.store) {
    open.store = std::make_unique<PrefsStore>(dataDir);
    open.dataDir = dataDir;
    // After every object has gone, so quit and destroy hooks can still save.
    engine->OnShutdown([] { PrefsStore::CloseInstance(); });
  }
  return *open.store;
}

void PrefsStore::CloseInstance() {
  Open().store.reset();
  Open().dataDir.clear();
}

}  // namespace kb
