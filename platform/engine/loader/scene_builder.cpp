// Scene files and object entries.
//
// Scene file: {"objects": [entry, ...]}. Template file: {"root": entry}.
// Entry: {"id": 3, "name": "Gun", "tag": "Gun", "layer": 6 or "Gun", "active": true,
//         "position": [x, y, z], "rotation": [Euler degrees], "scale": [x, y, z],
//         "components": [{"type": "GunController", "id": 4, "enabled": true, "<field>": value}],
//         "children": [entry, ...]}
// or an instance of a template: {"template": "templates/enemy.json", "id", "name", "tag",
//         "layer", "active", "position", "rotation", "scale"} (all but "template" optional;
//         given values replace the template root's).
// Everything is optional; missing fields keep the C++ defaults. Ids are unique per file and
// shared by objects and components.
#include "platform/engine/engine_internals.h"
#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

namespace {

using namespace std::string_view_literals;

// Compared as views: a key is told from most names by its length alone.
constexpr std::string_view kProperties[] = {"id",     "name",     "tag",      "layer",
                                            "active", "position", "rotation", "scale"};

class DepthScope {
 public:
  explicit DepthScope(int& depth) : _depth(depth) { ++_depth; }
  ~DepthScope() { --_depth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& _depth;
};

std::string TooDeep() {
  return "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels";
}

// Counts `adding` more objects into the file before they are built; past the bound the load
// fails at `at`.
void CountObjects(FileContext& ctx, size_t adding, const Place& at, const std::string& what) {
  if (ctx.objects + adding > kMaxObjectsPerFile)
    Raise(ctx.display, at,
          "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file (" + what + " adds " +
              std::to_string(adding) + " to the " + std::to_string(ctx.objects) + " already built)");
  ctx.objects += adding;
}

// The cache key of a template path (already checked by loading it).
std::string Relative(const FileContext& ctx, const std::string& path) {
  AssetPath located;
  std::string reason;
  ctx.db.Locate(path, located, reason);
  return located.relative;
}

bool IsProperty(const std::string& key) {
  for (std::string_view p : kProperties)
    if (key == p) return true;
  return false;
}

void CheckKeys(const FileContext& ctx, const Json& entry, const Place& at, bool instance) {
  for (const auto& [key, value] : entry.items()) {
    if (IsProperty(key)) continue;
    if (instance && key == "template"sv) continue;
    const bool structural = key == "components"sv || key == "children"sv;
    if (!instance && structural) continue;
    Raise(ctx.display, Place(at, key),
          instance && structural ? "not allowed on a template instance" : "unknown key");
  }
}

void RegisterId(FileContext& ctx, const Json& entry, const Place& at, Object& object) {
  auto it = entry.find("id");
  if (it == entry.end()) return;
  const Place idAt(at, "id");
  const int id = ReadId(ctx, *it, idAt);
  if (!ctx.ids.emplace(id, &object).second) Raise(ctx.display, idAt, "duplicate id " + std::to_string(id));
}

// Joins a new object to the file's tree at once, so a later failure discards it with the rest.
void Attach(FileContext& ctx, GameObject& object, Transform* parent) {
  if (parent)
    object.transform().SetParent(parent, false);
  else
    ctx.roots.push_back(&object);
}

template <class T>
T ReadAs(FileContext& ctx, FieldKind kind, const Json& v, const Place& at) {
  FieldType type;
  type.kind = kind;
  T value{};
  ReadValue(ctx, type, v, &value, at);
  return value;
}

void ApplyProperties(FileContext& ctx, GameObject& object, const Json& entry, const Place& entryAt) {
  for (const auto& [key, v] : entry.items()) {
    const Place at(entryAt, key);
    if (key == "name"sv) {
      object.SetName(ReadString(ctx.display, v, at));
    } else if (key == "tag"sv) {
      object.SetTag(ReadString(ctx.display, v, at));
    } else if (key == "layer"sv) {
      object.SetLayer(ReadLayer(ctx, v, at));
    } else if (key == "active"sv) {
      internal::SetActiveSilently(object, ReadBool(ctx.display, v, at));
    } else if (key == "position"sv) {
      object.transform().SetLocalPosition(ReadAs<Vector3>(ctx, FieldKind::Vector3, v, at));
    } else if (key == "rotation"sv) {
      object.transform().SetLocalRotation(ReadAs<Quaternion>(ctx, FieldKind::Quaternion, v, at));
    } else if (key == "scale"sv) {
      object.transform().SetLocalScale(ReadAs<Vector3>(ctx, FieldKind::Vector3, v, at));
    }
  }
}

void BuildComponent(FileContext& ctx, GameObject& object, const Json& entry, const Place& at) {
  if (!entry.is_object()) Raise(ctx.display, at, "expected object");
  auto typeIt = entry.find("type");
  if (typeIt == entry.end()) Raise(ctx.display, at, "missing \"type\"");
  const Place typeAt(at, "type");
  const std::string typeName = ReadString(ctx.display, *typeIt, typeAt);
  const TypeInfo* type = TypeInfo::Find(typeName);
  if (!type) Raise(ctx.display, typeAt, "unknown component type \"" + Clip(typeName) + "\"");
  if (type == &Transform::StaticType())
    Raise(ctx.display, typeAt, "Transform is set by \"position\", \"rotation\" and \"scale\"");
  if (type->isAsset || !type->create || !type->IsA(Component::StaticType()))
    Raise(ctx.display, typeAt, "\"" + typeName + "\" is not a component type");

  Component& component = internal::AddComponentSilently(object, *type);
  RegisterId(ctx, entry, at, component);
  if (auto enabled = entry.find("enabled"); enabled != entry.end())
    internal::SetEnabledSilently(component, ReadBool(ctx.display, *enabled, Place(at, "enabled")));
  ReadFields(ctx, type->fields, type->name, entry, static_cast<Object*>(&component), at,
             {"type", "id", "enabled"});
}

template <class F>
void ForEachIn(const FileContext& ctx, const Json& entry, const Place& entryAt, const char* key, F&& fn) {
  auto it = entry.find(key);
  if (it == entry.end()) return;
  const Place at(entryAt, key);
  if (!it->is_array()) Raise(ctx.display, at, "expected array");
  for (size_t i = 0; i < it->size(); ++i) fn((*it)[i], Place(at, i));
}

GameObject& BuildInstance(FileContext& ctx, const Json& entry, const Place& entryAt, Transform* parent) {
  CheckKeys(ctx, entry, entryAt, true);
  const Place at(entryAt, "template");
  const std::string path = ReadString(ctx.display, entry["template"], at);
  const Where from{ctx.display, at};
  GameObject& original = ctx.db.Template(path, &from);
  const int height = ctx.db.TemplateHeight(Relative(ctx, path));
  if (ctx.depth - 1 + height > kMaxObjectDepth)
    Raise(ctx.display, at,
          TooDeep() + " (" + Clip(path) + " adds " + std::to_string(height) + " at level " +
              std::to_string(ctx.depth) + ")");
  CountObjects(ctx, ctx.db.TemplateSize(Relative(ctx, path)), at, Clip(path));
  GameObject& object = internal::CopyTree(original, *ctx.scene);
  Attach(ctx, object, parent);
  RegisterId(ctx, entry, entryAt, object);
  ApplyProperties(ctx, object, entry, entryAt);
  return object;
}

// The rules of the types (TypeInfo::check), once every component of the object is read; the
// object's own components follow its Transform in file order.
void CheckComponents(const FileContext& ctx, const GameObject& object, const Place& at) {
  const auto& components = object.components();
  for (size_t i = 1; i < components.size(); ++i) {
    const TypeInfo& type = components[i]->Type();
    if (!type.check) continue;
    const std::string problem = type.check(*components[i]);
    if (!problem.empty()) Raise(ctx.display, Element(Member(at.str(), "components"), i - 1), problem);
  }
}

GameObject& BuildPlain(FileContext& ctx, const Json& entry, const Place& at, Transform* parent) {
  CheckKeys(ctx, entry, at, false);
  CountObjects(ctx, 1, at, "this object");
  GameObject& object = internal::CreateObjectSilently(*ctx.scene, "GameObject");
  Attach(ctx, object, parent);
  RegisterId(ctx, entry, at, object);
  ApplyProperties(ctx, object, entry, at);
  ForEachIn(ctx, entry, at, "components",
            [&](const Json& c, const Place& cAt) { BuildComponent(ctx, object, c, cAt); });
  CheckComponents(ctx, object, at);
  ForEachIn(ctx, entry, at, "children",
            [&](const Json& c, const Place& cAt) { BuildEntry(ctx, c, cAt, &object.transform()); });
  return object;
}

}  // namespace

GameObject& BuildEntry(FileContext& ctx, const Json& entry, const Place& at, Transform* parent) {
  if (!entry.is_object()) Raise(ctx.display, at, "expected object");
  // Built by recursion, and so are copies and walks of the tree later: the depth is bounded.
  const DepthScope level(ctx.depth);
  if (ctx.depth > kMaxObjectDepth) Raise(ctx.display, at, TooDeep());
  if (entry.contains("template")) return BuildInstance(ctx, entry, at, parent);
  return BuildPlain(ctx, entry, at, parent);
}

}  // namespace kb::loader

namespace kb::internal {

LoadResult BuildSceneFile(Engine& engine, const std::string& assetPath, Scene& scene,
                          const std::string& listedAt) {
  using namespace loader;
  AssetDatabase::Impl& db = engine.assets().impl();
  FileContext ctx{db, "assets/" + assetPath, &scene};
  try {
    // A scene named by the scene list: a path that cannot be read is the list's fault.
    const std::string settingsFile = "assets/" + engine.options().projectSettingsPath;
    const Place listedPlace(listedAt);
    const Where listed{settingsFile, listedPlace};
    const Where* from = listedAt.empty() ? nullptr : &listed;
    AssetPath path;
    std::string reason;
    if (!db.Locate(assetPath, path, reason)) {
      if (from) Raise(from->file, from->at, reason + ": " + Clip(assetPath));
      Raise(assetPath.empty() ? "assets/" : Clip(assetPath), "", reason);
    }
    ctx.display = path.display;
    const Json& doc = db.Document(path, from, nullptr);
    ctx.document = &doc;
    if (!doc.is_object()) Raise(path.display, "", "expected an object with \"objects\"");
    for (const auto& [key, value] : doc.items())
      if (key != "objects") Raise(path.display, Member("", key), "unknown key");
    if (!doc.contains("objects")) Raise(path.display, "", "missing \"objects\"");
    ForEachIn(ctx, doc, Place(), "objects",
              [&](const Json& entry, const Place& at) { BuildEntry(ctx, entry, at, nullptr); });
    ResolveFixups(ctx);
  } catch (LoadFailure& failure) {
    for (GameObject* root : ctx.roots) DiscardSilently(*root);
    return {std::move(failure.message)};
  }
  return {};
}

}  // namespace kb::internal
