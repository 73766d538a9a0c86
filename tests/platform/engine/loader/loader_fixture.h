#pragma once
// A headless engine on a temporary assets folder that each test fills with its own files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace kb::loadertest {

inline constexpr const char* kProjectSettings = R"({
  "scenes": ["scenes/base.json"],
  "layers": {"0": "Default", "6": "Gun", "8": "Breakable", "10": "Enemy"}
})";

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kb_loader_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _top = pattern;
    root = _top / "assets";
    Write("settings/project.json", kProjectSettings);
  }

  void TearDown() override {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(_top, ec);
  }

  // Writes a file under the assets folder.
  void Write(const std::string& assetPath, const std::string& text) const {
    const std::filesystem::path full = root / assetPath;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }

  // A file beside (outside) the assets folder.
  std::filesystem::path WriteOutside(const std::string& name, const std::string& text) const {
    const std::filesystem::path full = _top / name;
    std::ofstream(full, std::ios::binary) << text;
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

  std::filesystem::path root;
  std::unique_ptr<Engine> engine;

 private:
  std::filesystem::path _top;
};

}  // namespace kb::loadertest
