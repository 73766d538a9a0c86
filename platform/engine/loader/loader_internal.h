#pragma once
// Shared pieces of the authored-data loader (scene files, templates, data assets).
// Private to platform/engine/loader: nlohmann::json stays out of every public header.
//
// Inside the loader a bad file is reported by throwing LoadFailure, caught at the entry points
// (BuildSceneFile, LoadTemplate, LoadDataAsset, ParseProjectSettings), which undo what the file
// had built and return the message in a LoadResult.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine_core.h"
#include "platform/engine/loader/asset_files.h"
#include "platform/engine/loader/json_document.h"
#include "platform/engine/schema.h"

namespace kb::loader {

struct LoadFailure {
  std::string message;
};

// The place of a value in its file, as a JSON pointer spelled out only when it is needed: every
// value read has a place, and nearly none of them ever goes into a message. A place names its
// parent and the member's key in the document, so it lives no longer than both.
class Place {
 public:
  // The whole document.
  Place() = default;
  // A pointer already spelled out, kept by reference (a temporary would not outlive it).
  Place(const std::string& spelled) : _spelled(&spelled) {}
  Place(const std::string&&) = delete;
  // A member / an element of `parent`.
  Place(const Place& parent, std::string_view key) : _parent(&parent), _key(key) {}
  Place(const Place& parent, size_t index) : _parent(&parent), _index(index), _isIndex(true) {}
  // A value of `document`, found by its address when spelled out (a reference left for later
  // keeps no pointer of its own).
  Place(const Json& document, const Json& value) : _document(&document), _value(&value) {}

  std::string str() const;

 private:
  const Place* _parent = nullptr;
  const std::string* _spelled = nullptr;
  const Json* _document = nullptr;
  const Json* _value = nullptr;
  std::string_view _key;
  size_t _index = 0;
  bool _isIndex = false;
};

// "<file>: <pointer>: <what>"; the pointer is left out when it is the whole document.
[[noreturn]] void Raise(const std::string& file, const std::string& pointer, const std::string& what);
[[noreturn]] void Raise(const std::string& file, const Place& place, const std::string& what);

// Parses a whole document; invalid JSON, nesting too deep, a repeated key or a number out of
// range raises with line and column.
Json ParseJson(const std::string& text, const std::string& file);

// JSON pointer of a member / an element below `pointer` (a long key is clipped: messages only).
std::string Member(const std::string& pointer, std::string_view key);
std::string Element(const std::string& pointer, size_t index);

// Files nested in files (a template naming a template naming ...), at most this deep.
inline constexpr size_t kMaxFileNesting = 32;
// Objects below objects, template contents included, at most this deep.
inline constexpr int kMaxObjectDepth = 50;
// Objects one scene or template file may build, the copies of the templates it names included:
// a few hundred times what the game's own files build, and yet a handful of tiny templates that
// each name the next twice cannot make millions of objects.
inline constexpr size_t kMaxObjectsPerFile = 50000;

// Reference found while reading a field that names a local id; resolved once every object and
// component of the file exists, so forward references work.
struct RefFixup {
  RefBase* slot = nullptr;
  int id = 0;
  const TypeInfo* componentType = nullptr;  // nullptr: the slot wants a GameObject
  const Json* value = nullptr;              // the id, inside the file's document
};

struct EventFixup {
  EventBinding* slot = nullptr;
  int target = 0;
  std::string operation;
  const Json* argument = nullptr;  // inside the file's document; nullptr when not authored
  const Json* entry = nullptr;     // inside the file's document
};

// The place in a file that names another file.
struct Where {
  const std::string& file;
  const Place& at;
};

// One file being read. Local ids are per file: objects and components share one id space.
struct FileContext {
  AssetDatabase::Impl& db;
  std::string display;
  Scene* scene = nullptr;          // where the objects go; nullptr for a data asset
  const Json* document = nullptr;  // of the file (its places are spelled out from it)
  std::map<int, Object*> ids;
  std::vector<RefFixup> refs;
  std::vector<EventFixup> events;
  std::vector<GameObject*> roots;  // created at the top of `scene`, discarded on failure
  int depth = 0;                   // of the object entry being built (a root is 1)
  size_t objects = 0;              // built so far, template copies included
};

// Reads one authored value of the given type into `slot` (the member's address).
void ReadValue(FileContext& ctx, const FieldType& type, const Json& value, void* slot, const Place& at);
// Reads the fields of a component / data asset / struct from the members of `entry`, skipping
// the keys in `reserved`. Unknown keys raise "unknown field of <owner>".
void ReadFields(FileContext& ctx, const std::vector<FieldInfo>& fields, const std::string& ownerName,
                const Json& entry, void* owner, const Place& at,
                std::initializer_list<std::string_view> reserved);

// Plain values shared by fields, object entries and event arguments.
int ReadInt(const std::string& file, const Json& value, const Place& at);
float ReadFloat(const std::string& file, const Json& value, const Place& at);
std::string ReadString(const std::string& file, const Json& value, const Place& at);
bool ReadBool(const std::string& file, const Json& value, const Place& at);
// A few numbers read from an array (a vector, a rotation, a colour): no list of their own.
struct Numbers {
  static constexpr size_t kMost = 4;
  float values[kMost] = {};
  size_t count = 0;
  float operator[](size_t i) const { return values[i]; }
  size_t size() const { return count; }
};
// An array of `min`..`max` numbers (`max` at most Numbers::kMost); `expected` is the message
// when it is not.
Numbers ReadNumbers(const std::string& file, const Json& value, const Place& at, size_t min, size_t max,
                    const char* expected);
// A layer number 0..31 or a layer name from the project settings.
int ReadLayer(const FileContext& ctx, const Json& value, const Place& at);
// A local id; data assets have none.
int ReadId(const FileContext& ctx, const Json& value, const Place& at);

// First component of the object that is (or derives from) `type`.
Component* FirstOfType(const GameObject& object, const TypeInfo& type);

// Resolves the references the file left pending (local ids, event targets).
void ResolveFixups(FileContext& ctx);

// Builds one object entry (plain or template instance) into ctx.scene under `parent`.
GameObject& BuildEntry(FileContext& ctx, const Json& entry, const Place& at, Transform* parent);

}  // namespace kb::loader

namespace kb {

struct AssetDatabase::Impl {
  Engine& engine;
  loader::AssetFiles files;
  std::map<std::string, Ref<GameObject>, std::less<>> templates;
  std::map<std::string, int, std::less<>> templateHeights;   // levels of objects in each template
  std::map<std::string, size_t, std::less<>> templateSizes;  // objects in each template
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets;
  std::vector<std::string> loading;  // files being built, outermost first (cycle check)
  // Paths that passed the check, by the text that named them: assets do not move during a run,
  // and following every link again for each template instance of a level adds up.
  mutable std::map<std::string, loader::AssetPath, std::less<>> located;
  // The files parsed and not yet built (a file that failed to parse is not kept: it is read
  // again), and every scene file read so far.
  std::map<std::string, std::shared_ptr<const loader::Json>, std::less<>> documents;

  // What was read before a reload from the files began: given back if the reload fails, so the
  // game's own later loads build from the last good files. Everything ever loaded is kept alive
  // (`retired`): objects of the persistent scene may still point at an old template or asset.
  struct Read {
    std::map<std::string, Ref<GameObject>, std::less<>> templates;
    std::map<std::string, int, std::less<>> templateHeights;
    std::map<std::string, size_t, std::less<>> templateSizes;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets;
    std::map<std::string, loader::AssetPath, std::less<>> located;
    std::map<std::string, std::shared_ptr<const loader::Json>, std::less<>> documents;
  };
  Read aside;
  std::vector<Read> retired;
  // Swaps what is read now with `read`.
  void Exchange(Read& read);

  Impl(Engine& e, std::filesystem::path assetsRoot);

  // The checked path, or false with the reason it is refused ("path leaves assets/").
  bool Locate(const std::string& assetPath, loader::AssetPath& out, std::string& reason) const;
  // The file's text, or the document raising where `from` names it (or on its own).
  std::string ReadOrRaise(const loader::AssetPath& path, const loader::Where* from) const;
  // The file's parsed document, read the first time it is asked for; raises as ReadOrRaise and
  // ParseJson do, an error inside the file also saying where `includedFrom` names it.
  const loader::Json& Document(const loader::AssetPath& path, const loader::Where* from,
                               const loader::Where* includedFrom);

  // Loaded (or cached) template root / data asset; raises on any error. `from` is the place
  // that names the file (nullptr when game code asks): a refused path, a missing file or a
  // file that includes itself is reported there, errors inside the file name the file itself.
  GameObject& Template(const std::string& assetPath, const loader::Where* from);
  int TemplateHeight(const std::string& relative) const;
  size_t TemplateSize(const std::string& relative) const;
  DataAsset& Asset(const std::string& assetPath, const loader::Where* from);

 private:
  // Checks the path and that it is not already being built; returns the document.
  const loader::Json& Open(const std::string& assetPath, const loader::Where* from, loader::AssetPath& path);
  GameObject& BuildTemplate(const loader::AssetPath& path, const loader::Json& doc);
  DataAsset& BuildAsset(const loader::AssetPath& path, const loader::Json& doc);
};

}  // namespace kb
