// Fuzzing the authored-data loader. Every input is one authored file, read as each kind of file
// the game has: the project settings, a scene, a template, a data asset (the level and block
// catalogues), and the settings of the analytics stand-ins. It lies inside a copy of the
// shipped assets, so the templates and catalogues it names lead somewhere. A bad file must
// end as a load error and leave nothing behind; a crash, a hang, a leak or undefined
// behaviour is a finding.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/engine_internals.h"
#include "platform/engine/loader/loader_internal.h"
#include "platform/services/analytics/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInput = "fuzz/input.json";

// A copy of the shipped assets and an engine on it, for the whole run.
class Harness {
 public:
  Harness() : _top(MakeTop()), _engine(Options(_top)) {
    kb::Log::SetSink([](kb::LogLevel, std::string_view) {});  // load errors are expected by the million
  }
  ~Harness() {
    std::error_code ec;
    fs::remove_all(_top, ec);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  kb::Engine& engine() { return _engine; }
  void Write(const std::string& text) const {
    std::ofstream out(_top / "assets" / kInput, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

 private:
  static fs::path MakeTop() {
    std::string pattern = (fs::temp_directory_path() / "kb-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz_loader: mkdtemp");
      std::abort();
    }
    const fs::path top = pattern;
    fs::copy(KB_ASSETS_DIR, top / "assets", fs::copy_options::recursive);
    fs::create_directories(top / "assets/fuzz");
    return top;
  }
  static kb::EngineOptions Options(const fs::path& top) {
    kb::EngineOptions options;
    options.assetsRoot = top / "assets";
    options.dataDir = top / "data";
    options.seed = 1;
    options.headless = true;
    return options;
  }

  fs::path _top;
  kb::Engine _engine;
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

void AsSettings(const std::string& text) {
  kb::ProjectSettings project;
  kb::internal::ParseProjectSettings(text, "assets/settings/project.json", project);
  kb::analytics::GameAnalyticsSettings game;
  kb::analytics::ParseSettings(text, "assets/settings/game_analytics.json", game);
  kb::analytics::EventAnalyticsSettings events;
  kb::analytics::ParseSettings(text, "assets/settings/event_analytics.json", events);
  kb::analytics::MobileAnalyticsSettings mobile;
  kb::analytics::ParseSettings(text, "assets/settings/mobile_analytics.json", mobile);
}

void AsScene(kb::Engine& engine) {
  kb::Scene staging;
  kb::internal::BuildSceneFile(engine, kInput, staging);
  const std::vector<kb::GameObject*> roots = staging.rootObjects();
  for (kb::GameObject* root : roots) kb::internal::DiscardSilently(*root);
}

// Loaded and then forgotten again, so the next input is read afresh.
void AsTemplateAndDataAsset(kb::Engine& engine) {
  kb::AssetDatabase& assets = engine.assets();
  kb::LoadResult result;
  if (kb::GameObject* root = assets.LoadTemplate(kInput, &result)) {
    kb::internal::DiscardSilently(*root);
    assets.impl().templates.erase(kInput);
    assets.impl().templateHeights.erase(kInput);
  }
  if (assets.LoadDataAsset(kInput, &result)) assets.impl().assets.erase(kInput);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Harness& harness = TheHarness();
  AsSettings(text);
  harness.Write(text);
  // The engine keeps each file it parsed for the run: the new input is to be read afresh.
  harness.engine().assets().impl().documents.erase(kInput);
  AsScene(harness.engine());
  AsTemplateAndDataAsset(harness.engine());
  return 0;
}
