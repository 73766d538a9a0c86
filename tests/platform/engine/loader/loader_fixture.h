#pragma once
// A headless engine on a temporary assets folder that each test fills with its own files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "support/temp_dir.h"

namespace kb::loadertest {

inline constexpr const char* kProjectSettings = R"({
  "scenes": ["scenes/base.json"],
  "layers": {"0": "Default", "6": "Gun", "8": "Breakable", "10": "Enemy"}
})";

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Write("settings/project.json", kProjectSettings); }

  // The engine goes before its folders do.
  void TearDown() override { engine.reset(); }

  // Writes a file under the assets folder.
  void Write(const std::string& assetPath, const std::string& text) const {
    kb::test::WriteFile(root / assetPath, text);
  }

  // A file beside (outside) the assets folder.
  std::filesystem::path WriteOutside(const std::string& name, const std::string& text) const {
    const std::filesystem::path full = _top / name;
    kb::test::WriteFile(full, text);
    return full;
  }

  Engine& Start() {
    EngineOptions options;
    options.assetsRoot = root;
    options.dataDir = _top / "data";
    options.seed = 1;
    engine = std::make_unique<Engine>(options);
    EXPECT_TRUE(engine->settingsError().ok()) << engine->settingsError().error;
    return *engine;
  }

  // Root object of the active scene by name, or nullptr.
  GameObject* Root(const std::string& name) const {
    for (GameObject* go : engine->activeScene().rootObjects())
      if (go->name() == name) return go;
    return nullptr;
  }

 private:
  kb::test::TempDir _top{"kb-loader"};

 public:
  std::filesystem::path root = _top / "assets";
  std::unique_ptr<Engine> engine;
};

}  // namespace kb::loadertest
