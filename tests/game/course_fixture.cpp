/*
 * Writes a small game project to disk, starts a headless game from it and reads back what was
 * placed and reported. Templates go to disk as soon as they are added, while block entries and
 * levels gather in memory until Write puts them out with the scene. StartGame calls Write before
 * it creates the game, so content has to be added before that. The reading helpers look at the
 * running scene through the "Level" tag, or at the recorded analytics calls.
 */
#include "course_fixture.h"

#include <nlohmann/json.hpp>

#include "common/Extensions.h"

namespace kb::test {

using nlohmann::ordered_json;

namespace {

ordered_json Vec(Vector3 v) {
  return ordered_json::array({v.x, v.y, v.z});
}

// The scene path has to match the file that Write produces, since StartGame loads scene 0 of this
// list.
constexpr const char* kProjectSettings = R"({
  "scenes": ["scenes/course.json"],
  "fixedTimestep": 0.01,
  "layers": {"0": "Default", "6": "Gun", "7": "Platform", "10": "Enemy"}
})";

// Ids are fixed by hand and must stay unique. Leaving out the interface or the gun does not
// renumber the rest, and the gun controller's gunTr points to id 7, its own Body child.
ordered_json SceneObjects(const SceneOptions& o) {
  ordered_json objects = ordered_json::array();
  // The JSON library turns a brace list made only of pairs that start with a string into an
  // object, and other lists into arrays. The extra braces around a single component are what keep
  // "components" an array.
  objects.push_back({{"id", 1},
                     {"name", "GameManager"},
                     {"components",
                      {{{"type", "GameManager"},
                        {"heightToUnfollowCamTarget", o.heightToUnfollowCamTarget},
                        {"slowestTimeScale", o.slowestTimeScale}}}}});
  objects.push_back({{"id", 2},
                     {"name", "LevelManager"},
                     {"position", Vec(o.levelManagerPosition)},
                     {"components",
                      {{{"type", "LevelManager"},
                        {"levelsData", "data/levels.json"},
                        {"levelBlocksData", "data/blocks.json"},
                        {"customLevel", o.customLevel}}}}});
  objects.push_back(
      {{"id", 3},
       {"name", "Main Camera"},
       {"tag", "MainCamera"},
       {"position", Vec({0, 5, -10})},
       {"components",
        {{{"type", "Camera"}}, {{"type", "CameraController"}, {"smoothness", o.cameraSmoothness}}}}});
  ordered_json analytics = ordered_json::array({{{"type", "EventsHandler"}}});
  // The events handler is in the scene either way; the option only decides whether the Analytics
  // component joins it on the same object.
  if (o.analytics) analytics.push_back({{"type", "Analytics"}});
  objects.push_back({{"id", 4}, {"name", "Analytics"}, {"components", analytics}});
  if (o.ui) objects.push_back({{"id", 5}, {"name", "UI"}, {"components", {{{"type", "UIManager"}}}}});
  if (o.gun)
    objects.push_back(
        {{"id", 6},
         {"name", "Gun"},
         {"components", {{{"type", "GunController"}, {"gunTr", 7}, {"camPosOffset", Vec(o.camPosOffset)}}}},
         {"children", {{{"id", 7}, {"name", "Body"}, {"position", Vec(o.gunBodyPosition)}}}}});
  return objects;
}

}  // namespace

CourseAssets::CourseAssets() {
  WriteFile(_dir / "settings/project.json", kProjectSettings);
}

// Without a value the list is empty, so the template gets no BlockScaler child at all.
std::string CourseAssets::AddTemplate(const std::string& name, std::optional<float> half) {
  return AddTemplate(name, half ? std::vector<float>{*half} : std::vector<float>{});
}

// Each value becomes the z scale of its own BlockScaler child, with the Platform child last: {2,
// 3} gives scalers of 2 and 3, then the platform. The returned path is relative to the project
// root, in the form AddEntry takes.
std::string CourseAssets::AddTemplate(const std::string& name, const std::vector<float>& halves) {
  ordered_json children = ordered_json::array();
  for (float half : halves)
    children.push_back({{"name", "BlockScaler"}, {"tag", "BlockScaler"}, {"scale", Vec({1, 1, half})}});
  children.push_back({{"name", "Platform"}, {"layer", 7}});
  const ordered_json doc = {{"root", {{"name", name}, {"children", children}}}};
  const std::string path = "templates/" + name + ".json";
  WriteFile(_dir / path, doc.dump(2));
  return path;
}

void CourseAssets::AddEntry(const std::string& kind, const std::string& templatePath) {
  ordered_json entry = {{"blockType", kind}};
  // An empty path is written as JSON null, which gives an entry that names a kind but has no
  // template.
  entry["blockPrefab"] = templatePath.empty() ? ordered_json(nullptr) : ordered_json(templatePath);
  _entries.push_back(entry.dump());
}

void CourseAssets::AddLevel(const std::vector<std::string>& kinds) {
  // Numbers follow the order of the calls from 1 up, because the size is read before the new level
  // is added.
  const ordered_json level = {{"levelNumber", static_cast<int>(_levels.size()) + 1}, {"blockTypes", kinds}};
  _levels.push_back(level.dump());
}

void CourseAssets::Write(const SceneOptions& options) const {
  // The items are already serialised JSON, so joining them with commas makes a valid array body,
  // and an empty list leaves an empty array.
  auto join = [](const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",\n    ") + item;
    return out;
  };
  WriteFile(_dir / "data/blocks.json",
            "{\"type\": \"LevelBlocks_SO\", \"levelBlocks\": [\n    " + join(_entries) + "]}\n");
  WriteFile(_dir / "data/levels.json",
            "{\"type\": \"LevelsData_SO\", \"levels\": [\n    " + join(_levels) + "]}\n");
  const ordered_json scene = {{"objects", SceneObjects(options)}};
  WriteFile(_dir / "scenes/course.json", scene.dump(2));
}

void CourseTest::StartGame(const SceneOptions& options, float firstFrameSeconds) {
  assets.Write(options);
  _game = std::make_unique<HeadlessGame>(assets.root());
  // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
  // the failure itself.
  ASSERT_TRUE(_game->LoadScene(0));
  _game->StepFrames(1, firstFrameSeconds);
  ASSERT_TRUE(LevelManager::instance) << "the scene has a level manager";
  ASSERT_TRUE(GameManager::Instance) << "the scene has a session";
}

std::vector<Transform*> CourseTest::PlacedBlocks() const {
  GameObject* root = GameObject::FindWithTag("Level");
  if (!root) return {};
  return root->transform().children();
}

// Strips what was added to the template's name, so "3-EB1_L2_H1 (Clone)" becomes "EB1_L2_H1". In a
// development build a name without a dash stays whole: find returns npos, and npos + 1 wraps to 0,
// so nothing is erased.
std::vector<std::string> CourseTest::PlacedKinds() const {
  std::vector<std::string> kinds;
  for (Transform* block : PlacedBlocks()) {
    std::string name = block->gameObject().name();
    // A development build prefixes the course position: "3-EB1_L2_H1".
    if (AddOns::Extensions::IsDevelopmentMode()) name.erase(0, name.find('-') + 1);
    // Cutting at "(Clone)" can leave a blank at the end, which the loop after it removes.
    if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    kinds.push_back(name);
  }
  return kinds;
}

// Positions along z relative to the level root, in the same order as PlacedKinds, so the two lists
// can be compared index by index.
std::vector<float> CourseTest::PlacedCentres() const {
  std::vector<float> centres;
  for (Transform* block : PlacedBlocks()) centres.push_back(block->localPosition().z);
  return centres;
}

int CourseTest::LevelRootCount() const {
  return static_cast<int>(GameObject::FindGameObjectsWithTag("Level").size());
}

std::vector<std::string> CourseTest::Events() const {
  std::vector<std::string> out;
  for (analytics::Json call : rec.Calls(analytics::Service::EventAnalytics, "custom_event")) {
    // Finding the prefix at position 0 means "starts with"; a call without an event name yields an
    // empty string and is skipped.
    if (call.value("event_name", "").rfind("level_", 0) != 0) continue;
    // The loop variable is a copy, so dropping this field leaves the recorded call untouched, and
    // tests compare just the remaining payload as text.
    call.erase("operation");
    out.push_back(call.dump());
  }
  return out;
}

// Works like Events but keeps all the progression calls, with no filter on their names.
std::vector<std::string> CourseTest::Progressions() const {
  std::vector<std::string> out;
  for (analytics::Json call : rec.Calls(analytics::Service::GameAnalytics, "progression_event")) {
    call.erase("operation");
    out.push_back(call.dump());
  }
  return out;
}

}  // namespace kb::test
