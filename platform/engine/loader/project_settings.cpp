// The project settings file (assets/settings/project.json):
//   {"version": "0.1.0", "scenes": ["scenes/game.json"], "fixedTimestep": 0.01,
//    "maximumDeltaTime": 0.333, "targetFrameRate": -1, "screenWidth": 1080, "screenHeight": 1920,
//    "gravity": [0, -9.81, 0], "layers": {"0": "Default", "6": "Gun"},
//    "disabledCollisions": [["Bullet", "Bullet"], [9, "Gun"]],
//    "<section>": {...}}
// Every key is optional. Layers not listed have no name; every pair of layers collides except
// the pairs listed (by number or name). Any other top-level key is a section of its own,
// kept as JSON text for the subsystem that owns it (ads, analytics, …).
#include "platform/engine/engine_internals.h"
#include "platform/engine/loader/loader_internal.h"

namespace kb::internal {

namespace {

using loader::Json;
using loader::Member;
using loader::Raise;

float ReadPositive(const std::string& file, const Json& v, const std::string& at) {
  const float f = loader::ReadFloat(file, v, at);
  // Negated rather than written as f <= 0, so a NaN would be refused as well.
  if (!(f > 0.0f)) Raise(file, at, "expected a number above 0");
  return f;
}

int ReadPositiveInt(const std::string& file, const Json& v, const std::string& at) {
  const int i = loader::ReadInt(file, v, at);
  if (i <= 0) Raise(file, at, "expected an integer above 0");
  return i;
}

// Replaces the whole name table: afterwards it has exactly 32 entries, and a layer the file does
// not list holds an empty string, which stands for "no name".
void ReadLayerNames(const std::string& file, const Json& v, const std::string& at, ProjectSettings& s) {
  if (!v.is_object()) Raise(file, at, "expected {\"<layer number>\": \"<name>\"}");
  s.layerNames.assign(32, "");
  for (const auto& [key, name] : v.items()) {
    const std::string nameAt = Member(at, key);
    size_t used = 0;
    int layer = -1;
    try {
      // stoi stops at the first character that is not part of the number, so the count it leaves
      // in `used` has to cover the whole key: "6x" gives 6 with used 1 against a size of 2 and is
      // refused. An empty key throws and leaves layer at -1, so the range test refuses it even
      // though used equals its size of 0.
      layer = std::stoi(key, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != key.size() || layer < 0 || layer > 31) Raise(file, nameAt, "expected a layer number 0..31");
    s.layerNames[static_cast<size_t>(layer)] = loader::ReadString(file, name, nameAt);
  }
  // LayerOf takes the first match, so a repeated name would leave the second layer unreachable by
  // name. Unnamed layers are skipped, and the error points at the higher number: "Gun" on both 0
  // and 6 is reported at /layers/6.
  for (size_t i = 0; i < 32; ++i)
    for (size_t j = i + 1; j < 32; ++j)
      if (!s.layerNames[i].empty() && s.layerNames[i] == s.layerNames[j])
        Raise(file, Member(at, std::to_string(j)),
              "layer name \"" + loader::Clip(s.layerNames[j]) + "\" used twice");
}

int LayerOf(const std::string& file, const Json& v, const std::string& at, const ProjectSettings& s) {
  if (v.is_string()) {
    const std::string name = v.get<std::string>();
    // An empty name must match nothing, or it would pick the first unnamed layer. The size test
    // covers a table that no "layers" key has filled.
    for (size_t i = 0; i < s.layerNames.size() && i < 32; ++i)
      if (!name.empty() && s.layerNames[i] == name) return static_cast<int>(i);
    Raise(file, at, "unknown layer \"" + loader::Clip(name) + "\"");
  }
  const int layer = loader::ReadInt(file, v, at);
  if (layer < 0 || layer > 31) Raise(file, at, "layer out of range 0..31");
  return layer;
}

void ReadDisabledCollisions(const std::string& file, const Json& v, const std::string& at,
                            ProjectSettings& s) {
  if (!v.is_array()) Raise(file, at, "expected array of layer pairs");
  // Start from every pair colliding, so the listed pairs replace those already in the settings
  // instead of adding to them.
  for (uint32_t& row : s.collisionMatrix) row = 0xFFFFFFFFu;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string pairAt = loader::Element(at, i);
    if (!v[i].is_array() || v[i].size() != 2) Raise(file, pairAt, "expected [layer, layer]");
    const int a = LayerOf(file, v[i][0], loader::Element(pairAt, 0), s);
    const int b = LayerOf(file, v[i][1], loader::Element(pairAt, 1), s);
    // Both rows are cleared to keep the matrix symmetric. With "Gun" as layer 6, [9, "Gun"] clears
    // bit 6 of row 9 and bit 9 of row 6; a layer paired with itself clears the same bit twice.
    // LayerOf guarantees 0..31, which keeps both the index and the shift in bounds.
    s.collisionMatrix[a] &= ~(1u << b);
    s.collisionMatrix[b] &= ~(1u << a);
  }
}

void ReadScenes(const std::string& file, const Json& v, const std::string& at, ProjectSettings& s) {
  if (!v.is_array()) Raise(file, at, "expected array of scene paths");
  s.scenes.clear();
  // Named because each element's place keeps a pointer to its parent; the element's pointer text
  // is then built only if a read fails.
  const loader::Place list(at);
  for (size_t i = 0; i < v.size(); ++i)
    s.scenes.push_back(loader::ReadString(file, v[i], loader::Place(list, i)));
}

void ReadSetting(const std::string& file, const std::string& key, const Json& v, ProjectSettings& s) {
  // Kept in a variable because Place refers to the string and refuses temporaries.
  const std::string at = Member("", key);
  if (key == "scenes") {
    ReadScenes(file, v, at, s);
  } else if (key == "version") {
    s.version = loader::ReadString(file, v, at);
  } else if (key == "fixedTimestep") {
    s.fixedTimestep = ReadPositive(file, v, at);
  } else if (key == "maximumDeltaTime") {
    s.maximumDeltaTime = ReadPositive(file, v, at);
  } else if (key == "targetFrameRate") {
    // Zero and negative values are accepted here, unlike the screen sizes.
    s.targetFrameRate = loader::ReadInt(file, v, at);
  } else if (key == "screenWidth") {
    s.screenWidth = ReadPositiveInt(file, v, at);
  } else if (key == "screenHeight") {
    s.screenHeight = ReadPositiveInt(file, v, at);
  } else if (key == "gravity") {
    auto g = loader::ReadNumbers(file, v, at, 3, 3, "expected [x, y, z]");
    s.gravity = {g[0], g[1], g[2]};
  } else if (key == "disabledCollisions") {
    ReadDisabledCollisions(file, v, at, s);
  } else if (key != "layers") {
    // A misspelled setting also lands here, as a section, and raises no error.
    s.sections[key] = v.dump();
  }
}

}  // namespace

// Works on a copy of the settings passed in, so a key missing from the file keeps the value the
// caller had.
LoadResult ParseProjectSettings(const std::string& text, const std::string& displayPath,
                                ProjectSettings& settings) {
  ProjectSettings parsed = settings;  // the caller's copy stays as it was on any error
  try {
    const Json doc = loader::ParseJson(text, displayPath);
    if (!doc.is_object()) Raise(displayPath, "", "expected an object");
    // Layer names first: the collision pairs may use them.
    if (auto layers = doc.find("layers"); layers != doc.end())
      ReadLayerNames(displayPath, *layers, "/layers", parsed);
    for (const auto& [key, value] : doc.items()) ReadSetting(displayPath, key, value, parsed);
  } catch (loader::LoadFailure& failure) {
    return {std::move(failure.message)};
  }
  // Reached only once every key has been read, so the caller gets all of the file or none of it.
  settings = std::move(parsed);
  return {};
}

}  // namespace kb::internal
