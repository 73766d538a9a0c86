// The project settings file: every value read, and a bad file rejected as a whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/engine/engine_internals.h"

namespace kb {
namespace {

// The second collision pair mixes a number with a name, so both ways of giving a layer are
// resolved.
constexpr const char* kFull = R"({
  "version": "1.2.3",
  "scenes": ["scenes/game.json", "scenes/other.json"],
  "fixedTimestep": 0.01, "maximumDeltaTime": 0.25, "targetFrameRate": 60,
  "screenWidth": 720, "screenHeight": 1280,
  "gravity": [0, -20, 0],
  "layers": {"0": "Default", "6": "Gun", "9": "Bullet"},
  "disabledCollisions": [["Bullet", "Bullet"], [6, "Bullet"]],
  "ads": {"unit": "abc", "latency": 0.5}
})";

TEST(ProjectSettingsFile, EveryValueIsRead) {
  ProjectSettings s;
  ASSERT_TRUE(internal::ParseProjectSettings(kFull, "assets/settings/project.json", s).ok());
  EXPECT_EQ(s.version, "1.2.3");
  EXPECT_EQ(s.scenes, (std::vector<std::string>{"scenes/game.json", "scenes/other.json"}));
  EXPECT_FLOAT_EQ(s.fixedTimestep, 0.01f);
  EXPECT_FLOAT_EQ(s.maximumDeltaTime, 0.25f);
  EXPECT_EQ(s.targetFrameRate, 60);
  EXPECT_EQ(s.screenWidth, 720);
  EXPECT_EQ(s.screenHeight, 1280);
  EXPECT_EQ(s.gravity, Vector3(0, -20, 0));
  // One slot for each of the 32 mask bits, named or not; the size is asserted first because the
  // next lines index into it. Layer 7 isn't in the file and holds an empty string.
  ASSERT_EQ(s.layerNames.size(), 32u);
  EXPECT_EQ(s.layerNames[0], "Default");
  EXPECT_EQ(s.layerNames[6], "Gun");
  EXPECT_EQ(s.layerNames[9], "Bullet");
  EXPECT_EQ(s.layerNames[7], "");
  // Bullets pass through bullets and the gun, and both ways round.
  EXPECT_EQ(s.collisionMatrix[9], ~((1u << 9) | (1u << 6)));
  // [6, "Bullet"] clears bit 9 in row 6 and bit 6 in row 9, and ["Bullet", "Bullet"] clears bit 9
  // in row 9. Row 6 is then 0xFFFFFDFF and row 9 0xFFFFFDBF.
  EXPECT_EQ(s.collisionMatrix[6], ~(1u << 9));
  EXPECT_EQ(s.collisionMatrix[0], 0xFFFFFFFFu);
  ASSERT_EQ(s.sections.count("ads"), 1u);
  // The section is kept as compact JSON text with its keys in file order: sorted, `latency` would
  // come first.
  EXPECT_EQ(s.sections.at("ads"), R"({"unit":"abc","latency":0.5})");
}

TEST(ProjectSettingsFile, ABadFileIsRejectedAndTheDefaultsStay) {
  // A value that breaks a rule is reported by its path in the JSON, text that can't be parsed by
  // line and column. Columns count from 1: in the 1e400 case the number starts at 21, the repeated
  // key's opening quote is at 25, and the cut-off text of 15 characters ends with an error at 16.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"fixedTimestep": 0})", "assets/settings/project.json: /fixedTimestep: expected a number above 0"},
      {R"({"fixedTimestep": "fast"})", "assets/settings/project.json: /fixedTimestep: expected number"},
      {R"({"screenWidth": 10.5})", "assets/settings/project.json: /screenWidth: expected integer"},
      {R"({"scenes": "scenes/game.json"})",
       "assets/settings/project.json: /scenes: expected array of scene paths"},
      {R"({"layers": {"32": "Sky"}})",
       "assets/settings/project.json: /layers/32: expected a layer number 0..31"},
      {R"({"layers": {"6": "Gun", "7": "Gun"}})",
       "assets/settings/project.json: /layers/7: layer name \"Gun\" used twice"},
      {R"({"layers": {"6": "Gun"}, "disabledCollisions": [["Gun", "Water"]]})",
       "assets/settings/project.json: /disabledCollisions/0/1: unknown layer \"Water\""},
      {R"({"disabledCollisions": [[1]]})",
       "assets/settings/project.json: /disabledCollisions/0: expected [layer, layer]"},
      {R"({"gravity": [0, -9.81]})", "assets/settings/project.json: /gravity: expected [x, y, z]"},
      {R"({"targetFrameRate": 1e400})",
       "assets/settings/project.json: line 1, column 21: number out of range: 1e400"},
      {R"({"targetFrameRate": 60, "targetFrameRate": 30})",
       "assets/settings/project.json: line 1, column 25: duplicate key \"targetFrameRate\""},
      {R"({"scenes": [")" + std::string(1000, 's') + R"(", 4]})",
       "assets/settings/project.json: /scenes/1: expected string"},
      {"{\"version\": \"1\"",
       "assets/settings/project.json: line 1, column 16: invalid JSON: syntax error while "
       "parsing object - unexpected end of input; expected '}'"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    ProjectSettings s;
    // Marker values that must outlive the failed parse. The first case carries a fixedTimestep and
    // the last a version, so a parser that stored values as it went could be caught here.
    s.version = "kept";
    s.fixedTimestep = 0.5f;
    EXPECT_EQ(internal::ParseProjectSettings(text + std::string(), "assets/settings/project.json", s).error,
              message);
    EXPECT_EQ(s.version, "kept");
    EXPECT_FLOAT_EQ(s.fixedTimestep, 0.5f);
  }
}

TEST(ProjectSettingsFile, TheShippedFileIsValid) {
  std::ifstream in(std::string(KB_ASSETS_DIR) + "/settings/project.json");
  // Without this stop, a file that can't be opened would look like an empty one and show up as a
  // parse failure.
  ASSERT_TRUE(in.good());
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function, not a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ProjectSettings s;
  ASSERT_TRUE(internal::ParseProjectSettings(text, "assets/settings/project.json", s).ok());
  EXPECT_EQ(s.scenes, (std::vector<std::string>{"scenes/game.json"}));
  // The loader tests' own settings give these two names the same numbers.
  EXPECT_EQ(s.layerNames[6], "Gun");
  EXPECT_EQ(s.layerNames[10], "Enemy");
}

}  // namespace
}  // namespace kb
