// The shipped assets with one fault each, as a bad edit, a bad merge or a bad disk leaves them:
// the game names the file and the place, exits with 2 having run nothing, and has written
// nothing to the player's preference store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

// Where a byte offset of a text stands, as an editor counts it (1-based line and column).
std::string PlaceOf(const std::string& text, size_t offset) {
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The JSON pointer of the first string value equal to `value` in a document.
std::string PointerTo(const nlohmann::json& doc, const std::string& value, const std::string& at = "") {
  // Searches depth first and returns the first match; an empty result means not found, so a match
  // at the root gives "/" to stay distinct. Object members are visited in key order, not file
  // order. For {"a": ["x", "y"]}, searching "y" gives "/a/1".
  if (doc.is_string() && doc.get<std::string>() == value) return at.empty() ? "/" : at;
  if (doc.is_object())
    for (const auto& [key, member] : doc.items())
      if (std::string found = PointerTo(member, value, at + "/" + key); !found.empty()) return found;
  if (doc.is_array())
    for (size_t i = 0; i < doc.size(); ++i)
      if (std::string found = PointerTo(doc[i], value, at + "/" + std::to_string(i)); !found.empty())
        return found;
  return "";
}

// Each test spoils its own copy of the assets, so the shipped files stay untouched and cases
// cannot affect one another. The data folder is only named here, not created.
class ShippedCopy {
 public:
  ShippedCopy() { fs::copy(KB_ASSETS_DIR, root(), fs::copy_options::recursive); }
  fs::path root() const { return _top / "assets"; }
  fs::path data() const { return _top / "data"; }
  std::string Read(const std::string& file) const { return ReadFile(root() / file); }
  nlohmann::json Json(const std::string& file) const { return nlohmann::json::parse(Read(file)); }

  // Puts `inserted` in place of the first `anchor` of the file; returns the place of
  // `inserted`'s byte `at`.
  std::string Replace(const std::string& file, const std::string& anchor, const std::string& inserted,
                      size_t at) const {
    std::string text = Read(file);
    const size_t where = text.find(anchor);
    // A missing anchor means the shipped file has changed and the case no longer spoils anything.
    // The early return is needed because EXPECT does not stop the function and replace would throw
    // on npos.
    EXPECT_NE(where, std::string::npos) << anchor << " is not in " << file;
    if (where == std::string::npos) return "";
    text.replace(where, anchor.size(), inserted);
    WriteFile(root() / file, text);
    // The place is counted in the changed text, since that is what the game reads.
    return PlaceOf(text, where + at);
  }

  // The place in the scene that names the block catalogue, as an error inside it ends.
  std::string FromCatalogue() const {
    // Looks the position up in the scene instead of fixing it, so edits to the shipped scene do
    // not break the expected messages.
    return " (from assets/scenes/game.json: " +
           PointerTo(Json("scenes/game.json"), "data/level_blocks.json") + ")";
  }

 private:
  TempDir _top{"kickback-corrupted"};
};

// apply both makes the fault and computes the message, because most places depend on the text just
// written.
struct Corruption {
  const char* name;
  // Spoils the copy; returns the message the game must print.
  std::function<std::string(const ShippedCopy&)> apply;
};

// GoogleTest finds this by argument type and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const Corruption& c, std::ostream* os) {
  *os << c.name;
}

const std::string kProject = "settings/project.json";
const std::string kScene = "scenes/game.json";

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

const std::vector<Corruption>& Corruptions() {
  static const std::vector<Corruption> cases = {
      {"ProjectNumberBeyondAnyDouble",
       [](const ShippedCopy& c) {
         // A double ends near 1.8e308, so this overflows. The reported place is the minus sign,
         // where the number begins.
         const std::string to = R"("fixedTimestep": -1e400)";
         return "assets/settings/project.json: " +
                c.Replace(kProject, R"("fixedTimestep": 0.01)", to, to.find('-')) +
                ": number out of range: -1e400";
       }},
      {"TemplateNumberBeyondAnyDouble",
       [](const ShippedCopy& c) {
         const std::string file = "templates/blocks/Starting.json";
         // The fault sits two files below the scene, so the message names the template first, then
         // the catalogue entry that asked for it, then the scene's entry for the catalogue.
         const std::string to = R"("position": [1e309, )";
         return "assets/" + file + ": " + c.Replace(file, R"("position": [)", to, to.find('1')) +
                ": number out of range: 1e309 (from assets/data/level_blocks.json: " +
                PointerTo(c.Json("data/level_blocks.json"), "templates/blocks/Starting.json") + ")" +
                c.FromCatalogue();
       }},
      {"ArraysNested100000Deep",
       [](const ShippedCopy& c) {
         // The document's own object and 127 arrays are allowed; the 128th array is one too many.
         const std::string to = R"({"deep": )" + std::string(100000, '[') + std::string(100000, ']') + ", ";
         // The text before the first bracket is 9 characters long, so 9 + 127 is the offset of the
         // 128th bracket.
         return "assets/scenes/game.json: " + c.Replace(kScene, "{", to, 9 + 127) +
                ": nested deeper than 128 levels";
       }},
      {"Children100000Deep",
       [](const ShippedCopy& c) {
         const std::string level = R"({"children": [)";
         // The closing brackets and the trailing comma keep the text valid, with the original
         // objects following, so depth is the only fault.
         const std::string to =
             R"("objects": [)" + Repeat(level, 100000) + "{}" + Repeat("]}", 100000) + ", ";
         // The document, the object list, then two per level: the 64th level's object is the 129th.
         return "assets/scenes/game.json: " +
                c.Replace(kScene, R"("objects": [)", to, 12 + 63 * level.size()) +
                ": nested deeper than 128 levels";
       }},
      {"Children51Deep",
       [](const ShippedCopy& c) {
         // Fifty wrappers around {} make 51 objects, one over the object limit. In JSON levels the
         // innermost is only at 2 + 2 * 50 + 1 = 103, so the parser's limit of 128 is not reached
         // first.
         const std::string to =
             R"("objects": [)" + Repeat(R"({"children": [)", 50) + "{}" + Repeat("]}", 50) + ", ";
         // The place is not used: this error is found in the parsed scene and given as a JSON
         // pointer.
         c.Replace(kScene, R"("objects": [)", to, 0);
         return "assets/scenes/game.json: /objects/0" + Repeat("/children/0", 50) +
                ": objects nested deeper than 50 levels";
       }},
      {"ObjectsGivenTwice",
       [](const ShippedCopy& c) {
         std::string text = c.Read(kScene);
         // The last closing brace ends the document, so the insertion becomes its final member;
         // the key's quote is 2 characters in, after the comma and the space.
         const size_t end = text.rfind('}');
         const std::string appended = R"(, "objects": [])";
         text.insert(end, appended);
         WriteFile(c.root() / kScene, text);
         return "assets/scenes/game.json: " + PlaceOf(text, end + 2) + ": duplicate key \"objects\"";
       }},
      {"AMegabyteTypeName",
       [](const ShippedCopy& c) {
         c.Replace(kScene, R"("type": "GameManager")", R"("type": ")" + std::string(1 << 20, 'G') + "\"", 0);
         // Must follow the replacement, as it looks for the new name. The message repeats only the
         // first 80 of the 1048576 characters.
         const std::string at = PointerTo(c.Json(kScene), std::string(1 << 20, 'G'));
         return "assets/scenes/game.json: " + at + ": unknown component type \"" + std::string(80, 'G') +
                "...\"";
       }},
      {"EmptySceneList",
       [](const ShippedCopy& c) {
         c.Replace(kProject, R"("scenes": ["scenes/game.json"])", R"("scenes": [])", 0);
         return std::string(
             "assets/settings/project.json: /scenes: scene index 0 is not in the scene list (0 scenes)");
       }},
      {"SceneListEntryLeavingAssets",
       [](const ShippedCopy& c) {
         // The path steps up twice from scenes/, ending one folder above assets/.
         c.Replace(kProject, R"("scenes/game.json")", R"("scenes/../../game.json")", 0);
         return std::string(
             "assets/settings/project.json: /scenes/0: path leaves assets/: scenes/../../game.json");
       }},
      {"ProjectLinkedToAFileOutside",
       [](const ShippedCopy& c) {
         // The original has to be removed first, since create_symlink fails on an existing name.
         fs::remove(c.root() / kProject);
         fs::create_symlink("/etc/passwd", c.root() / kProject);
         return std::string("assets/settings/project.json: path leaves assets/");
       }},
      {"ProjectLinkedToAnEndlessDevice",
       [](const ShippedCopy& c) {
         fs::remove(c.root() / kProject);
         // Reading this device never ends, so the link has to be refused before its content is
         // read.
         fs::create_symlink("/dev/zero", c.root() / kProject);
         return std::string("assets/settings/project.json: path leaves assets/");
       }},
      {"ProjectIsAPipe",
       [](const ShippedCopy& c) {
         fs::remove(c.root() / kProject);
         // Opening a pipe for reading normally blocks until a writer appears, so the file type
         // must be checked first or the run would hang.
         EXPECT_EQ(mkfifo((c.root() / kProject).c_str(), 0600), 0);
         return std::string("assets/settings/project.json: not a regular file");
       }},
      {"TemplateIsAFolder",
       [](const ShippedCopy& c) {
         const fs::path file = c.root() / "templates/blocks/Starting.json";
         fs::remove(file);
         fs::create_directory(file);
         // The complaint is placed at the catalogue entry that names the template, since the
         // folder has no content to point into.
         return "assets/data/level_blocks.json: " +
                PointerTo(c.Json("data/level_blocks.json"), "templates/blocks/Starting.json") +
                ": not a regular file: assets/templates/blocks/Starting.json" + c.FromCatalogue();
       }},
      {"SceneMissing",
       [](const ShippedCopy& c) {
         fs::remove(c.root() / kScene);
         // A missing scene is likewise reported where it is listed, in the project settings.
         return std::string("assets/settings/project.json: /scenes/0: missing file assets/scenes/game.json");
       }},
  };
  return cases;
}

// Rows in the preference store of a data folder; 0 when there is none.
int StoredRows(const fs::path& data) {
  const fs::path file = data / "prefs.sqlite";
  if (!fs::exists(file)) return 0;
  sqlite3* db = nullptr;
  // Stays -1 if the store exists but cannot be opened or queried, so the caller's comparison with
  // 0 fails instead of mistaking an unreadable store for an empty one.
  int rows = -1;
  // Read-only, so that the check cannot create or change what it inspects.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      rows = sqlite3_column_int(count, 0);
    // The statement must be finalized before closing; finalizing null does nothing, which covers a
    // failed prepare. The connection is closed even after a failed open, because SQLite may still
    // have allocated a handle.
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return rows;
}

class CorruptedShippedFiles : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptedShippedFiles, NameFileAndPlaceExitWith2AndSaveNothing) {
  ShippedCopy copy;
  // Spoils the copy before the program starts.
  const std::string message = GetParam().apply(copy);
  const Outcome run = RunKickback({"headless", "--frames", "30", "--seed", "1", "--assets",
                                   copy.root().string(), "--data-dir", copy.data().string()});
  EXPECT_EQ(run.exitCode, 2) << run.output.substr(0, 2000);
  // The closing newline makes sure the message ends there, with no further text after the place or
  // the chain of files.
  EXPECT_NE(run.output.find("error: " + message + "\n"), std::string::npos)
      << "expected: " << message << "\ngot: " << run.output.substr(0, 2000);
  EXPECT_LT(run.output.size(), 4096u) << "a message stays short whatever the file holds";
  EXPECT_EQ(run.output.find("Ran "), std::string::npos) << "nothing ran";
  EXPECT_EQ(StoredRows(copy.data()), 0);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(OneFaultEach, CorruptedShippedFiles, ::testing::ValuesIn(Corruptions()),
                         [](const auto& param) { return std::string(param.param.name); });

// The control for the cases above: with the same options and an unspoiled copy the run succeeds,
// so their failures come from the fault and not from the copying.
TEST(CorruptedShippedFiles, TheUntouchedCopyRuns) {
  ShippedCopy copy;
  const Outcome run = RunKickback({"headless", "--frames", "30", "--seed", "1", "--assets",
                                   copy.root().string(), "--data-dir", copy.data().string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace kb::test
