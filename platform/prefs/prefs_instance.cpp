// The store the game reaches through PrefsStore::Instance(): one per engine, closed with it.
#include <memory>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/prefs.h"

namespace kb {
namespace {

std::unique_ptr<PrefsStore>& OpenStore() {
  static std::unique_ptr<PrefsStore> store;
  return store;
}

// Owned by the engine, which destroys its systems after every object is gone: the store stays
// usable for quit and destroy hooks and closes when the engine does, without the engine having
// to know about preferences.
class PrefsCloser final : public EngineSystem {
 public:
  ~PrefsCloser() override { PrefsStore::CloseInstance(); }
};

}  // namespace

PrefsStore& PrefsStore::Instance() {
  std::unique_ptr<PrefsStore>& store = OpenStore();
  if (!store) {
    Engine* engine = Engine::CurrentOrNull();
    KB_ASSERT(engine, "PrefsStore::Instance() needs a running engine for its data folder");
    store = std::make_unique<PrefsStore>(Application::persistentDataPath());
    engine->GetOrCreateSystem<PrefsCloser>();
  }
  return *store;
}

void PrefsStore::CloseInstance() {
  OpenStore().reset();
}

}  // namespace kb
