// Every kind of bad authored file fails its load with one exact message, and leaves the scene
// that was running, the templates already loaded and every hook count as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "loader_fixture.h"
#include "loader_types.h"
#include "platform/engine/engine_internals.h"

namespace kb::loadertest {
namespace {

// Feeds faulty scenes, templates, data assets and project settings to a real engine and compares
// the full error text of each load. The large table holds cases that are only file text plus a
// message; one test writes them all to disk, starts the engine, then loads them one after another
// over a running scene. Faults that need links, pipes, huge files or settings are set up in their
// own tests. Most tests share one order: write files, call Start, load scenes/base.json, then hand
// the bad load to ExpectFailure, which compares the engine's state before and after it.
struct BrokenCase {
  // Put in the trace of each loop pass, because all the cases fail on the same source lines and
  // could not be told apart otherwise.
  const char* what;
  // Pairs of path and text, with paths relative to the assets folder. The list is empty for cases
  // about a scene path that itself cannot be loaded.
  std::vector<std::pair<std::string, std::string>> files;
  // A case that lists a template or data asset first has to name its scene here, or the helper
  // would load that first file as a scene.
  std::string scene;  // loaded; defaults to the first file
  // Compared as a whole, so a change to wording, pointer or the "(from ...)" part breaks the case.
  std::string message;
};

// A scene with one object carrying one component with the given fields.
std::string OneProbe(const std::string& fields) {
  // The object has id 1 and the probe id 2, which the reference cases rely on: "other": 2 names a
  // component where an object is wanted, and "target": 1 names an object without a Target. The
  // given text follows a comma, so it must not be empty. For example `"count": 2.5` ends up at
  // /objects/0/components/0/count.
  return R"({"objects": [{"id": 1, "components": [{"type": "Probe", "id": 2, )" + fields + "}]}]}";
}

// An object entry with `levels` levels of children, the innermost being `innermost`.
std::string Chain(int levels, const std::string& innermost = "{}") {
  // The innermost entry counts as level one, so a chain of one level, or fewer, is just that
  // entry.
  std::string text = innermost;
  // Wraps from the inside out and adds levels - 1 parents. Chain(3) gives {"children":
  // [{"children": [{}]}]}, and Chain(51) puts its innermost entry fifty "/children/0" steps below
  // the top one.
  for (int i = 1; i < levels; ++i) text = R"({"children": [)" + text + "]}";
  return text;
}

// Spells out the long pointers of the nesting messages. Zero times gives an empty string.
std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// Messages come in two forms. Faults in the text itself carry a line and column; faults in the
// content carry a JSON pointer, in which "/" inside a key is written ~1 and "~" is written ~0. A
// fault in a file reached through another one names the inner file first, then adds one "(from
// file: pointer)" for each step back to the scene. Long names and values taken from the file are
// cut to 80 characters plus "...".
const std::vector<BrokenCase>& Cases() {
  // Columns count from 1, so changing the text of a case can move them. In the deep array case the
  // text before the brackets takes 26 columns and opens three levels, so the bracket opening level
  // 129 is the 126th one, at column 26 + 126 = 152. In the 1e309 case the column is that of the
  // number's first digit, 27. A duplicate key is reported at its second appearance.
  static const std::vector<BrokenCase> cases = {
      {"invalid JSON",
       {{"scenes/json.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}"}},
       "",
       "assets/scenes/json.json: line 2, column 16: invalid JSON: syntax error while parsing object key - "
       "unexpected '}'; expected string literal"},
      {"truncated JSON",
       {{"scenes/cut.json", "{\"objects\": ["}},
       "",
       "assets/scenes/cut.json: line 1, column 14: invalid JSON: syntax error while parsing value - "
       "unexpected "
       "end of input; expected '[', '{', or a literal"},
      {"not a scene",
       {{"scenes/top.json", R"({"object": []})"}},
       "",
       "assets/scenes/top.json: /object: unknown key"},
      {"unknown component",
       {{"scenes/type.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})"}},
       "",
       "assets/scenes/type.json: /objects/0/components/0/type: unknown component type \"Nope\""},
      {"data asset as component",
       {{"scenes/asset_type.json", R"({"objects": [{"components": [{"type": "Catalog_SO"}]}]})"}},
       "",
       "assets/scenes/asset_type.json: /objects/0/components/0/type: \"Catalog_SO\" is not a component type"},
      {"transform as component",
       {{"scenes/transform.json", R"({"objects": [{"components": [{"type": "Transform"}]}]})"}},
       "",
       "assets/scenes/transform.json: /objects/0/components/0/type: Transform is set by \"position\", "
       "\"rotation\" and \"scale\""},
      {"unknown field",
       {{"scenes/field.json", OneProbe(R"("cont": 1)")}},
       "",
       "assets/scenes/field.json: /objects/0/components/0/cont: unknown field of Probe"},
      {"unknown object key",
       {{"scenes/key.json", R"({"objects": [{"nmae": "A"}]})"}},
       "",
       "assets/scenes/key.json: /objects/0/nmae: unknown key"},
      {"float for an integer",
       {{"scenes/int.json", OneProbe(R"("count": 2.5)")}},
       "",
       "assets/scenes/int.json: /objects/0/components/0/count: expected integer"},
      {"integer too large",
       {{"scenes/big.json", OneProbe(R"("count": 3000000000)")}},
       "",
       "assets/scenes/big.json: /objects/0/components/0/count: integer out of range"},
      {"byte too large",
       {{"scenes/byte.json", OneProbe(R"("burst": 256)")}},
       "",
       "assets/scenes/byte.json: /objects/0/components/0/burst: expected integer 0..255"},
      {"negative byte",
       {{"scenes/byte.json", OneProbe(R"("burst": -1)")}},
       "",
       "assets/scenes/byte.json: /objects/0/components/0/burst: expected integer 0..255"},
      {"text for a number inside a struct",
       {{"scenes/struct.json", OneProbe(R"("span": {"min": 1, "max": "far"})")}},
       "",
       "assets/scenes/struct.json: /objects/0/components/0/span/max: expected number"},
      {"unknown struct field",
       {{"scenes/struct_field.json", OneProbe(R"("span": {"mid": 1})")}},
       "",
       "assets/scenes/struct_field.json: /objects/0/components/0/span/mid: unknown field of Span"},
      {"wrong list element",
       {{"scenes/list.json", OneProbe(R"("numbers": [1, "2"])")}},
       "",
       "assets/scenes/list.json: /objects/0/components/0/numbers/1: expected integer"},
      {"short vector",
       {{"scenes/vector.json", R"({"objects": [{"position": [1, 2]}]})"}},
       "",
       "assets/scenes/vector.json: /objects/0/position: expected [x, y, z]"},
      {"bad colour",
       {{"scenes/color.json", OneProbe(R"("tint": [1, 0])")}},
       "",
       "assets/scenes/color.json: /objects/0/components/0/tint: expected [r, g, b] or [r, g, b, a]"},
      {"unknown layer name",
       {{"scenes/layer.json", R"({"objects": [{"layer": "Water"}]})"}},
       "",
       "assets/scenes/layer.json: /objects/0/layer: unknown layer \"Water\""},
      {"layer mask out of range",
       {{"scenes/mask.json", OneProbe(R"("mask": ["Gun", 32])")}},
       "",
       "assets/scenes/mask.json: /objects/0/components/0/mask/1: layer out of range 0..31"},
      {"bad enumeration name",
       {{"scenes/enum.json", OneProbe(R"("mode": "Turbo")")}},
       "",
       "assets/scenes/enum.json: /objects/0/components/0/mode: unknown Mode value \"Turbo\""},
      {"dangling reference",
       {{"scenes/dangling.json", OneProbe(R"("other": 99)")}},
       "",
       "assets/scenes/dangling.json: /objects/0/components/0/other: no object or component with id 99 in "
       "this file"},
      {"dangling reference in a list",
       {{"scenes/dangling_list.json", OneProbe(R"("objects": [1, 98])")}},
       "",
       "assets/scenes/dangling_list.json: /objects/0/components/0/objects/1: no object or component with id "
       "98 in "
       "this file"},
      {"object reference to a component",
       {{"scenes/ref_kind.json", OneProbe(R"("other": 2)")}},
       "",
       "assets/scenes/ref_kind.json: /objects/0/components/0/other: expected an object, id 2 is a component "
       "(Probe)"},
      {"component reference to the wrong type",
       {{"scenes/ref_type.json", OneProbe(R"("target": 2)")}},
       "",
       "assets/scenes/ref_type.json: /objects/0/components/0/target: expected Target, id 2 is Probe"},
      {"component reference to an object without one",
       {{"scenes/ref_object.json", OneProbe(R"("target": 1)")}},
       "",
       "assets/scenes/ref_object.json: /objects/0/components/0/target: object 1 has no Target component"},
      {"duplicate object id",
       {{"scenes/dup.json", R"({"objects": [{"id": 1}, {"id": 1}]})"}},
       "",
       "assets/scenes/dup.json: /objects/1/id: duplicate id 1"},
      {"component id taken by an object",
       {{"scenes/dup_component.json",
         R"({"objects": [{"id": 4, "components": [{"type": "Target", "id": 4}]}]})"}},
       "",
       "assets/scenes/dup_component.json: /objects/0/components/0/id: duplicate id 4"},
      {"unknown event operation",
       {{"scenes/op.json", R"({"objects": [{"id": 1, "components": [{"type": "Target", "id": 2},
           {"type": "Probe", "onHit": [{"target": 2, "operation": "Explode"}]}]}]})"}},
       "",
       "assets/scenes/op.json: /objects/0/components/1/onHit/0/operation: Target has no operation "
       "\"Explode\""},
      {"event operation on no component of the object",
       {{"scenes/op_object.json", R"({"objects": [{"id": 1, "components": [{"type": "Target"},
           {"type": "Probe", "onHit": [{"target": 1, "operation": "Explode"}]}]}]})"}},
       "",
       "assets/scenes/op_object.json: /objects/0/components/1/onHit/0/operation: object 1 has no component "
       "with "
       "operation \"Explode\""},
      {"event argument of the wrong kind",
       {{"scenes/arg.json", R"({"objects": [{"components": [{"type": "Target", "id": 2},
           {"type": "Probe", "onHit": [{"target": 2, "operation": "AddScore", "argument": "ten"}]}]}]})"}},
       "",
       "assets/scenes/arg.json: /objects/0/components/1/onHit/0/argument: expected integer"},
      {"event argument for an operation without one",
       {{"scenes/arg_none.json", R"({"objects": [{"components": [{"type": "Target", "id": 2},
           {"type": "Probe", "onHit": [{"target": 2, "operation": "Hit", "argument": 1}]}]}]})"}},
       "",
       "assets/scenes/arg_none.json: /objects/0/components/1/onHit/0/argument: operation Hit takes no "
       "argument"},
      {"event entry without a target",
       {{"scenes/no_target.json", OneProbe(R"("onHit": [{"operation": "Hit"}])")}},
       "",
       "assets/scenes/no_target.json: /objects/0/components/0/onHit/0: missing \"target\""},
      {"missing template",
       {{"scenes/no_template.json", R"({"objects": [{"template": "templates/none.json"}]})"}},
       "",
       "assets/scenes/no_template.json: /objects/0/template: missing file assets/templates/none.json"},
      {"template path leaving assets",
       {{"scenes/escape.json", OneProbe(R"("pfb": "../outside.json")")}},
       "",
       "assets/scenes/escape.json: /objects/0/components/0/pfb: path leaves assets/: ../outside.json"},
      {"template path leaving assets on the way",
       {{"scenes/escape2.json", OneProbe(R"("pfb": "templates/../../assets/templates/x.json")")}},
       "",
       "assets/scenes/escape2.json: /objects/0/components/0/pfb: path leaves assets/: "
       "templates/../../assets/templates/x.json"},
      {"absolute template path",
       {{"scenes/absolute.json", R"({"objects": [{"template": "/etc/hostname"}]})"}},
       "",
       "assets/scenes/absolute.json: /objects/0/template: path leaves assets/: /etc/hostname"},
      {"components on a template instance",
       {{"templates/plain.json", R"({"root": {"name": "Plain"}})"},
        {"scenes/instance_keys.json",
         R"({"objects": [{"template": "templates/plain.json", "components": []}]})"}},
       "scenes/instance_keys.json",
       "assets/scenes/instance_keys.json: /objects/0/components: not allowed on a template instance"},
      {"error inside a template",
       {{"templates/bad_inner.json", R"({"root": {"components": [{"type": "Probe", "speed": "fast"}]}})"},
        {"scenes/inner.json",
         R"({"objects": [{"name": "Before"}, {"template": "templates/bad_inner.json"}]})"}},
       "scenes/inner.json",
       "assets/templates/bad_inner.json: /root/components/0/speed: expected number (from "
       "assets/scenes/inner.json: "
       "/objects/1/template)"},
      {"template including itself",
       {{"templates/loop_a.json", R"({"root": {"children": [{"template": "templates/loop_b.json"}]}})"},
        {"templates/loop_b.json", R"({"root": {"template": "templates/loop_a.json"}})"},
        {"scenes/loop.json", R"({"objects": [{"template": "templates/loop_a.json"}]})"}},
       "scenes/loop.json",
       "assets/templates/loop_b.json: /root/template: templates/loop_a.json includes itself "
       "(templates/loop_a.json "
       "-> templates/loop_b.json -> templates/loop_a.json) (from assets/templates/loop_a.json: "
       "/root/children/0/template) (from assets/scenes/loop.json: /objects/0/template)"},
      {"data asset of the wrong type",
       {{"data/other.json", R"({"type": "OtherData_SO", "value": 3})"},
        {"scenes/asset_kind.json", OneProbe(R"("catalog": "data/other.json")")}},
       "scenes/asset_kind.json",
       "assets/scenes/asset_kind.json: /objects/0/components/0/catalog: expected Catalog_SO, data/other.json "
       "is "
       "OtherData_SO"},
      {"unknown field in a data asset",
       {{"data/bad_field.json", R"({"type": "Catalog_SO", "cnt": 1})"},
        {"scenes/asset_field.json", OneProbe(R"("catalog": "data/bad_field.json")")}},
       "scenes/asset_field.json",
       "assets/data/bad_field.json: /cnt: unknown field of Catalog_SO (from assets/scenes/asset_field.json: "
       "/objects/0/components/0/catalog)"},
      {"local id in a data asset",
       {{"data/ids.json", R"({"type": "Catalog_SO", "blockPfb": 3})"},
        {"scenes/asset_ids.json", OneProbe(R"("catalog": "data/ids.json")")}},
       "scenes/asset_ids.json",
       "assets/data/ids.json: /blockPfb: local ids cannot be used in a data asset (from "
       "assets/scenes/asset_ids.json: /objects/0/components/0/catalog)"},
      {"missing data asset",
       {{"scenes/no_asset.json", OneProbe(R"("catalog": "data/none.json")")}},
       "",
       "assets/scenes/no_asset.json: /objects/0/components/0/catalog: missing file assets/data/none.json"},
      {"number beyond any float in a template",
       {{"templates/huge.json", R"({"root": {"position": [0, 1e309, 0]}})"},
        {"scenes/huge.json", R"({"objects": [{"template": "templates/huge.json"}]})"}},
       "scenes/huge.json",
       "assets/templates/huge.json: line 1, column 27: number out of range: 1e309 (from "
       "assets/scenes/huge.json: /objects/0/template)"},
      {"arrays nested 100,000 deep in place of a value",
       {{"scenes/deep.json",
         R"({"objects": [{"position": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}"}},
       "",
       "assets/scenes/deep.json: line 1, column 152: nested deeper than 128 levels"},
      {"children 51 levels deep",
       {{"scenes/chain.json", R"({"objects": [)" + Chain(51) + "]}"}},
       "",
       "assets/scenes/chain.json: /objects/0" + Repeat("/children/0", 50) +
           ": objects nested deeper than 50 levels"},
      {"a key given twice",
       {{"scenes/twice.json", "{\"objects\": [{\"name\": \"A\"}],\n \"objects\": []}"}},
       "",
       "assets/scenes/twice.json: line 2, column 2: duplicate key \"objects\""},
      {"a key given twice inside an object entry",
       {{"scenes/twice_name.json", R"({"objects": [{"name": "A", "layer": 0, "name": "B"}]})"}},
       "",
       "assets/scenes/twice_name.json: line 1, column 40: duplicate key \"name\""},
      {"a long bad value is cut short",
       {{"scenes/long.json",
         R"({"objects": [{"components": [{"type": ")" + std::string(100000, 'X') + R"("}]}]})"}},
       "",
       "assets/scenes/long.json: /objects/0/components/0/type: unknown component type \"" +
           std::string(80, 'X') + "...\""},
      {"a long unknown key is cut short in the pointer",
       {{"scenes/long_key.json", R"({"objects": [{")" + std::string(5000, 'k') + R"(": 1}]})"}},
       "",
       "assets/scenes/long_key.json: /objects/0/" + std::string(80, 'k') + "...: unknown key"},
      {"an unknown key is escaped in the pointer, a control character shown as '?'",
       {{"scenes/odd_key.json", "{\"objects\": [{\"a/b~c\\u0001d\": 1}]}"}},
       "",
       "assets/scenes/odd_key.json: /objects/0/a~1b~0c?d: unknown key"},
      {"missing scene", {}, "scenes/none.json", "assets/scenes/none.json: file not found"},
      {"scene path leaving assets", {}, "../scenes/base.json", "../scenes/base.json: path leaves assets/"},
  };
  // The table is built on the first call and kept, so the writing loop and the loading loop walk
  // the same cases in the same order.
  return cases;
}

// Gives each test a good scene and a good template on disk. The helpers expect scenes/base.json to
// be the active scene already, so a test has to load it before its first ExpectFailure.
class BrokenFiles : public LoaderTest {
 protected:
  // Only writes files; the tests call Start themselves, after adding their own files.
  void SetUp() override {
    LoaderTest::SetUp();
    // One root object named "Base" is what the helper looks for after a failure. Its Target
    // supplies the awake and update counts.
    Write("scenes/base.json", R"({"objects": [{"name": "Base", "components": [{"type": "Target"}]}]})");
    // Loaded by the table test before the bad files, so the template holder is not empty and the
    // loss of a loaded template would show up.
    Write("templates/good.json", R"({"root": {"name": "Good", "components": [{"type": "Target"}]}})");
  }

  // Loads `scene` over the running base scene and checks that nothing changed.
  void ExpectFailure(const std::string& scene, const std::string& message) {
    // The lambda captures by reference, which holds because ExpectFailureOf calls it before
    // returning.
    ExpectFailureOf([&] { return engine->LoadSceneFileNow(scene); }, message);
  }

  // Takes any callable that returns a LoadResult, so loads by path and loads by scene index go
  // through the same checks.
  template <class Load>
  void ExpectFailureOf(Load&& load, const std::string& message) {
    // Both counts are taken before the load and compared as differences, because earlier loads in
    // the same test have already raised them.
    const size_t templatesBefore = engine->templateHolder().rootObjects().size();
    const int awakesBefore = Target::awakes;
    const LoadResult result = load();
    EXPECT_EQ(result.error, message);
    // The next line indexes the first root, so an empty scene must stop here. The assertion leaves
    // only this helper; a caller looping over cases goes on to its next one.
    ASSERT_EQ(engine->activeScene().rootObjects().size(), 1u);
    // A root count of one could also come from the refused scene, so the name shows which scene is
    // active.
    EXPECT_EQ(engine->activeScene().rootObjects()[0]->name(), "Base");
    // Needs the load to add no template. BuildingASceneFileLeavesNothingOfItBehind shows a good
    // template staying in the holder after a failed build, so a case that brings in a new good
    // template before its fault may not fit this helper.
    EXPECT_EQ(engine->templateHolder().rootObjects().size(), templatesBefore);
    // Equal counts mean that no Target of the refused file was woken and that the base scene's
    // Target was not woken again.
    EXPECT_EQ(Target::awakes, awakesBefore);
    // Also feeds the update count that the table test compares at its end.
    engine->Frame(1.0f / 60.0f);  // the base scene keeps running
  }
};

// All cases run in one engine, one after another, so whatever a failed load left behind would also
// disturb the cases after it.
TEST_F(BrokenFiles, EachFailsWithItsMessageAndLeavesTheRunningSceneAlone) {
  // Everything is on disk before the engine starts and before the first load, so the loading loop
  // below only reads.
  for (const BrokenCase& c : Cases())
    for (const auto& [path, text] : c.files) Write(path, text);
  // A well-formed template outside the assets folder, so its content gives no reason to refuse it.
  WriteOutside("outside.json", R"({"root": {}})");
  Start();
  // Asserted, since the comparisons in the helper mean nothing without this scene.
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/base.json").ok());
  // Passing null for the result shows that a caller may leave the error report out.
  ASSERT_NE(engine->assets().LoadTemplate("templates/good.json", nullptr), nullptr);
  // Read after the base scene is loaded, so the rise checked at the end comes from the frames run
  // between the cases.
  const int updatesBefore = Target::updates;

  for (const BrokenCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // files.front() is evaluated only when no scene is named, so a case without files must name
    // one; front() on an empty vector is undefined.
    ExpectFailure(c.scene.empty() ? c.files.front().first : c.scene, c.message);
  }
  // A strict rise shows that the Target in the base scene was still being updated while the bad
  // loads went on.
  EXPECT_GT(Target::updates, updatesBefore);
}

// Neither path contains "..", so looking at the text of the path cannot find the fault; the links
// have to be followed to see where they end.
TEST_F(BrokenFiles, SymbolicLinkOutOfAssetsIsRefused) {
  // The content is a valid template, so it is the location alone that must get it refused.
  const auto outside = WriteOutside("secret.json", R"({"root": {"name": "Secret"}})");
  // Creating a link does not create its parent folder. The call does nothing if the folder already
  // exists.
  std::filesystem::create_directories(root / "templates");
  std::filesystem::create_symlink(outside, root / "templates/link.json");
  // Here the link is a folder in the middle of the path and the last part is an ordinary file, so
  // checking only the last part for a link would miss it.
  std::filesystem::create_directory_symlink(outside.parent_path(), root / "up");
  Write("scenes/link.json", R"({"objects": [{"template": "templates/link.json"}]})");
  Write("scenes/dir_link.json", R"({"objects": [{"template": "up/secret.json"}]})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/base.json").ok());

  // The message repeats the path as the scene wrote it, not the place the link leads to.
  ExpectFailure("scenes/link.json",
                "assets/scenes/link.json: /objects/0/template: path leaves assets/: templates/link.json");
  ExpectFailure("scenes/dir_link.json",
                "assets/scenes/dir_link.json: /objects/0/template: path leaves assets/: up/secret.json");
  // Direct calls to the asset database refuse the links as well. They return an empty optional and
  // carry no message.
  EXPECT_FALSE(engine->assets().Resolve("templates/link.json").has_value());
  EXPECT_FALSE(engine->assets().ReadText("up/secret.json").has_value());
}

// Neither file breaks the limit of 50 alone; only the sum of scene levels and template levels can.
TEST_F(BrokenFiles, ATemplateMayNotTakeTheTreeDeeperThanTheLimit) {
  // The template's root is level one of its thirty.
  Write("templates/tall.json", R"({"root": )" + Chain(30) + "}");
  // The instance sits at level 25 and the template's root takes that same level, so the tree would
  // reach 25 + 30 - 1 = 54.
  Write("scenes/stack.json", R"({"objects": [)" + Chain(25, R"({"template": "templates/tall.json"})") + "]}");
  // With the instance at level 21 the tree reaches 21 + 30 - 1 = 50, which is still allowed.
  Write("scenes/fits.json", R"({"objects": [)" + Chain(21, R"({"template": "templates/tall.json"})") + "]}");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/base.json").ok());
  // Twenty-four child steps lead from the top object to the instance at level 25. The fault is
  // reported there, in the scene, and not inside the template.
  EXPECT_EQ(engine->LoadSceneFileNow("scenes/stack.json").error,
            "assets/scenes/stack.json: /objects/0" + Repeat("/children/0", 24) +
                "/template: objects nested deeper than 50 levels (templates/tall.json adds 30 at level 25)");
  // Has to be checked before the next load, which succeeds and replaces the base scene.
  EXPECT_EQ(engine->activeScene().rootObjects()[0]->name(), "Base");
  // Twenty levels above a template of thirty is exactly the limit.
  EXPECT_TRUE(engine->LoadSceneFileNow("scenes/fits.json").ok());
}

TEST_F(BrokenFiles, OnlyRegularFilesOfAModestSizeAreRead) {
  // A folder whose name ends like a file's, so only asking the file system tells them apart.
  std::filesystem::create_directories(root / "templates/folder.json");
  // The scenes folder must exist before this call, and it does because SetUp has written a scene
  // into it. Opening a pipe for reading normally blocks until a writer comes.
  ASSERT_EQ(mkfifo((root / "scenes/pipe.json").c_str(), 0600), 0);
  // 16u << 20 is 16,777,216 spaces, so the JSON after them takes the file past 16 MiB. Leading
  // spaces are legal in JSON, so size is the only reason to refuse it.
  Write("templates/big.json", std::string(16u << 20, ' ') + R"({"root": {}} )");
  Write("scenes/folder.json", R"({"objects": [{"template": "templates/folder.json"}]})");
  Write("scenes/big.json", R"({"objects": [{"template": "templates/big.json"}]})");
  // The last part is 305 characters long, above the 255 bytes that common Linux file systems allow
  // for one name. No such file is written.
  const std::string longName = "scenes/" + std::string(300, 'n') + ".json";
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/base.json").ok());

  // A file reached through a reference is reported at that reference, with its path at the end;
  // the pipe below is loaded directly and has no pointer.
  ExpectFailure(
      "scenes/folder.json",
      "assets/scenes/folder.json: /objects/0/template: not a regular file: assets/templates/folder.json");
  ExpectFailure("scenes/big.json",
                "assets/scenes/big.json: /objects/0/template: file too large (more than 16 MiB): "
                "assets/templates/big.json");
  // A pipe is refused at once instead of waited on for ever.
  ExpectFailure("scenes/pipe.json", "assets/scenes/pipe.json: not a regular file");
  // The shown name is cut to 80 characters, which are the 7 of "scenes/" and 73 of the 300
  // letters.
  ExpectFailure(longName, "scenes/" + std::string(73, 'n') + "...: name too long");
}

// Builds a new Engine for each case instead of using the fixture's, because the settings are read
// while an Engine is constructed.
TEST_F(BrokenFiles, TheProjectSettingsFileGetsTheChecksOfEveryOtherFile) {
  namespace fs = std::filesystem;
  // The folder has to exist before the first case runs: creating a link, a pipe or a single folder
  // does not create the parent.
  const fs::path settings = root / "settings/project.json";
  // Holds a version that differs from the default, so settings taken through the link would show
  // in the version check.
  const fs::path secret = WriteOutside("secret.json", R"({"version": "outside"})");
  const std::string file = "assets/settings/project.json: ";
  struct Case {
    const char* what;
    // Puts the bad entry in place at the settings path. It runs inside the loop, after the entry
    // of the previous case is gone.
    std::function<void()> make;
    std::string message;
  };
  // The lambdas refer to the locals above, so the table must not outlive this test. The huge file
  // is 16,777,217 bytes, one more than 16 MiB. The minus sign of -1e400 stands at column 19, after
  // the brace, the quoted key, the colon and a space. The endless device is caught by the path
  // check, before its content matters.
  const std::vector<Case> cases = {
      {"a link out of assets", [&] { fs::create_symlink(secret, settings); }, file + "path leaves assets/"},
      {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", settings); },
       file + "path leaves assets/"},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0); }, file + "not a regular file"},
      {"a folder", [&] { fs::create_directory(settings); }, file + "not a regular file"},
      {"a huge file", [&] { kb::test::WriteFile(settings, std::string((16u << 20) + 1, ' ')); },
       file + "file too large (more than 16 MiB)"},
      {"a number beyond any double", [&] { kb::test::WriteFile(settings, R"({"fixedTimestep": -1e400})"); },
       file + "line 1, column 19: number out of range: -1e400"},
      {"no file", [] {}, file + "file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file, link, pipe or folder of the previous case. It removes a link itself and not
    // its target, and does nothing when the path is empty, as on the first pass.
    fs::remove_all(settings);
    c.make();
    EngineOptions options;
    options.assetsRoot = root;
    options.seed = 1;
    // Bad settings do not stop construction; the engine exists and the error is asked for
    // afterwards.
    const Engine bad(options);
    EXPECT_EQ(bad.settingsError().error, c.message);
    // After an error the settings are still the defaults, so the comparison is with a freshly made
    // ProjectSettings.
    EXPECT_EQ(bad.settings().version, ProjectSettings().version) << "nothing of it is taken";
  }
}

// A bad entry is blamed on the settings file that lists it, with the entry's index in the pointer.
TEST_F(BrokenFiles, SceneListEntriesAreReportedWhereTheListNamesThem) {
  // Must be on disk before Start, since an engine reads its settings when it is constructed. Valid
  // indices are 0 to 2, and two of the three entries are faulty.
  Write("settings/project.json",
        R"({"scenes": ["scenes/base.json", "../outside.json", "scenes/none.json"]})");
  Start();
  // Index 0 is the base scene, which also gives the helper the running scene it needs.
  ASSERT_TRUE(engine->LoadSceneNow(0).ok());
  ExpectFailureOf([&] { return engine->LoadSceneNow(1); },
                  "assets/settings/project.json: /scenes/1: path leaves assets/: ../outside.json");
  ExpectFailureOf([&] { return engine->LoadSceneNow(2); },
                  "assets/settings/project.json: /scenes/2: missing file assets/scenes/none.json");
  // Index 3 is one past the last entry, so there is no element to point at and the pointer stops
  // at /scenes.
  ExpectFailureOf([&] { return engine->LoadSceneNow(3); },
                  "assets/settings/project.json: /scenes: scene index 3 is not in the scene list (3 scenes)");
}

// Calls the build step directly with a scene of its own, so that what remains in that scene after
// a failure can be inspected.
TEST_F(BrokenFiles, BuildingASceneFileLeavesNothingOfItBehind) {
  // The reference to a missing object comes last, after objects, children and a template copy exist.
  Write("scenes/late.json", R"({"objects": [{"name": "A", "children": [{"name": "A1"}]},
    {"template": "templates/good.json"},
    {"components": [{"type": "Probe", "other": 77}]}]})");
  Start();
  // Separate from the engine's active scene, and empty before the call.
  Scene scene;
  const LoadResult result = internal::BuildSceneFile(*engine, "scenes/late.json", scene);
  EXPECT_EQ(result.error,
            "assets/scenes/late.json: /objects/2/components/0/other: no object or component with id 77 in "
            "this file");
  // The named objects and the template instance come earlier in the file than the fault, so an
  // empty list means that nothing built from them was kept in the scene.
  EXPECT_TRUE(scene.rootObjects().empty());
  // This test loads no template itself, so the one counted here was brought in by the failed
  // build.
  EXPECT_EQ(engine->templateHolder().rootObjects().size(), 1u);  // the good template stays loaded
}

// Calls the asset database without a scene around it, so the messages have no "(from ...)" part.
TEST_F(BrokenFiles, LoadsAskedForByCodeReportTheirErrors) {
  Write("templates/bad.json", R"({"root": {"components": [{"type": "Probe", "flag": 1}]}})");
  // Probe is a known type, but a component, so the file fails on its kind and not on an unknown
  // name.
  Write("data/bad.json", R"({"type": "Probe"})");
  Start();
  AssetDatabase& assets = engine->assets();
  // One result serves all the calls, so each call has to replace what the previous one left in it.
  LoadResult result;

  // A file asked for directly is "file not found"; when another file refers to it, the wording is
  // "missing file" at the reference.
  EXPECT_EQ(assets.LoadTemplate("templates/none.json", &result), nullptr);
  EXPECT_EQ(result.error, "assets/templates/none.json: file not found");
  EXPECT_EQ(assets.LoadTemplate("templates/bad.json", &result), nullptr);
  EXPECT_EQ(result.error, "assets/templates/bad.json: /root/components/0/flag: expected boolean");
  // The faulty template had a root and a component entry, yet nothing of it stays in the holder.
  EXPECT_TRUE(engine->templateHolder().rootObjects().empty());
  // The path is refused for where it leads, and the message shows it without "assets/" in front.
  EXPECT_EQ(assets.LoadTemplate("../templates/good.json", &result), nullptr);
  EXPECT_EQ(result.error, "../templates/good.json: path leaves assets/");
  EXPECT_EQ(assets.LoadDataAsset("data/bad.json", &result), nullptr);
  EXPECT_EQ(result.error, "assets/data/bad.json: /type: \"Probe\" is not a data asset type");

  // A good load afterwards clears the error.
  EXPECT_NE(assets.LoadTemplate("templates/good.json", &result), nullptr);
  // The result still held the data asset error before this load, so success has to reset it.
  EXPECT_TRUE(result.ok());
}

}  // namespace
}  // namespace kb::loadertest
