// A later engine of the same process (the next session of a bot run, of a benchmark) reads
// its files as they are now: a file rewritten since, or the same path in another assets
// folder, never gives it what an earlier engine read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_fixture.h"
#include "loader_types.h"

namespace kb::loadertest {
namespace {

// The names of the active scene's roots, and of the children of each, in order.
std::vector<std::string> Names(Engine& engine) {
  std::vector<std::string> names;
  for (GameObject* root : engine.activeScene().rootObjects()) {
    names.push_back(root->name());
    for (int i = 0; i < root->transform().childCount(); ++i)
      names.push_back(root->transform().GetChild(i).gameObject().name());
  }
  return names;
}

std::string Scene(const std::string& rootName) {
  return R"({"objects": [{"name": ")" + rootName +
         R"(", "children": [{"template": "templates/part.json"}]}]})";
}

std::string Part(const std::string& name) {
  return R"({"root": {"name": ")" + name + R"(", "components": [{"type": "Target", "hits": 2}]}})";
}

class LaterEngines : public LoaderTest {
 protected:
  // A fresh engine on the folder as it is now, loading the first scene of the list.
  LoadResult Restart() {
    engine.reset();
    Start();
    return engine->LoadSceneNow(0);
  }
};

TEST_F(LaterEngines, ReadTheFilesAsTheyAreNow) {
  struct Step {
    const char* what;
    std::string scene, part;
    std::vector<std::string> names;  // empty: the load fails with `error`
    std::string error;
  };
  const std::vector<Step> steps = {
      {"first run", Scene("Lane"), Part("Crate"), {"Lane", "Crate"}, ""},
      {"the scene rewritten", Scene("Road"), Part("Crate"), {"Road", "Crate"}, ""},
      {"the template rewritten", Scene("Road"), Part("Barrel"), {"Road", "Barrel"}, ""},
      {"the scene broken",
       "{\"objects\": [\n  {\"name\": \"Road\",}]}",
       Part("Barrel"),
       {},
       "assets/scenes/base.json: line 2, column 19: invalid JSON: syntax error while parsing object key - "
       "unexpected '}'; expected string literal"},
      {"a field the type lacks",
       Scene("Road"),
       R"({"root": {"components": [{"type": "Target", "hitz": 2}]}})",
       {},
       "assets/templates/part.json: /root/components/0/hitz: unknown field of Target (from "
       "assets/scenes/base.json: /objects/0/children/0/template)"},
      {"back as at first", Scene("Lane"), Part("Crate"), {"Lane", "Crate"}, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Write("scenes/base.json", step.scene);
    Write("templates/part.json", step.part);
    const LoadResult loaded = Restart();
    EXPECT_EQ(loaded.error, step.error);
    if (step.names.empty()) continue;
    EXPECT_EQ(Names(*engine), step.names);
    GameObject& part = engine->activeScene().rootObjects()[0]->transform().GetChild(0).gameObject();
    ASSERT_NE(part.GetComponent<Target>(), nullptr);
    EXPECT_EQ(part.GetComponent<Target>()->hits, 2);
  }
}

TEST_F(LaterEngines, OnAnotherFolderSeeOnlyThatFolder) {
  Write("scenes/base.json", Scene("Lane"));
  Write("templates/part.json", Part("Crate"));
  kb::test::TempDir other("kb-loader-other");
  const std::filesystem::path otherRoot = other / "assets";
  kb::test::WriteFile(otherRoot / "settings/project.json", kProjectSettings);
  kb::test::WriteFile(otherRoot / "scenes/base.json", Scene("Pier"));
  kb::test::WriteFile(otherRoot / "templates/part.json", R"({"root": {"name": "Buoy"}})");

  const std::filesystem::path here = root;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    root = here;
    ASSERT_TRUE(Restart().ok());
    EXPECT_EQ(Names(*engine), (std::vector<std::string>{"Lane", "Crate"}));
    root = otherRoot;
    ASSERT_TRUE(Restart().ok());
    EXPECT_EQ(Names(*engine), (std::vector<std::string>{"Pier", "Buoy"}));
    EXPECT_EQ(
        engine->activeScene().rootObjects()[0]->transform().GetChild(0).gameObject().GetComponent<Target>(),
        nullptr);
  }
  engine.reset();  // before the other folder goes
  root = here;
}

}  // namespace
}  // namespace kb::loadertest
