// The asset database: checked paths under assets/, and templates and data assets loaded once
// and kept for the whole run. The files are read-only game data. A scene's document is kept, so
// loading it again only builds it; a template's or data asset's document goes once it is built
// (what was built is kept instead): a level's documents no longer stand in memory beside all
// that was built from them.
//
// Data asset file: {"type": "<registered data-asset type>", "<field>": value, ...}. A data asset
// has no objects of its own, so it cannot use local ids; it may name templates and other assets
// by path. Template file: {"root": <object entry>} (see scene_builder.cpp for entries).
#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/engine_internals.h"
#include "platform/engine/loader/loader_internal.h"
#include "platform/engine/log.h"

namespace kb {

namespace fs = std::filesystem;
using loader::AssetPath;
using loader::FileContext;
using loader::Json;
using loader::LoadFailure;
using loader::Raise;
using loader::Where;

namespace {

// A refused path is reported where it was written, or on its own when game code asked for it.
[[noreturn]] void RaiseAt(const Where* from, const std::string& assetPath, const std::string& reason) {
  if (from) Raise(from->file, from->at, reason + ": " + loader::Clip(assetPath));
  Raise(assetPath.empty() ? "assets/" : loader::Clip(assetPath), "", reason);
}

// Marks a file as being built for as long as it is, so a file that includes itself is caught.
class LoadingScope {
 public:
  LoadingScope(std::vector<std::string>& stack, std::string path) : _stack(stack) {
    _stack.push_back(std::move(path));
  }
  ~LoadingScope() { _stack.pop_back(); }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  std::vector<std::string>& _stack;
};

// Failures inside an included file also say where it was included.
template <class F>
auto Within(const Where* from, F&& build) -> decltype(build()) {
  try {
    return build();
  } catch (LoadFailure& failure) {
    if (from) failure.message += " (from " + from->file + ": " + from->at.str() + ")";
    throw;
  }
}

}  // namespace

AssetDatabase::Impl::Impl(Engine& e, fs::path assetsRoot) : engine(e), files(std::move(assetsRoot)) {}

bool AssetDatabase::Impl::Locate(const std::string& assetPath, AssetPath& out, std::string& reason) const {
  if (auto it = located.find(assetPath); it != located.end()) {
    out = it->second;
    return true;
  }
  if (!files.Locate(assetPath, out, reason)) return false;
  located.emplace(assetPath, out);
  return true;
}

std::string AssetDatabase::Impl::ReadOrRaise(const AssetPath& path, const Where* from) const {
  std::string reason;
  std::optional<std::string> text = files.Read(path, reason);
  if (text) return std::move(*text);
  if (!from) Raise(path.display, "", reason);
  if (reason == "file not found") Raise(from->file, from->at, "missing file " + path.display);
  Raise(from->file, from->at, reason + ": " + path.display);
}

namespace {

// Height of a built tree: how many levels of objects it has.
int TreeHeight(const GameObject& root) {
  int height = 0;
  std::vector<std::pair<const Transform*, int>> open{{&root.transform(), 1}};
  while (!open.empty()) {
    auto [t, level] = open.back();
    open.pop_back();
    height = std::max(height, level);
    for (const Transform* child : t->children()) open.push_back({child, level + 1});
  }
  return height;
}

}  // namespace

const Json& AssetDatabase::Impl::Document(const AssetPath& path, const Where* from,
                                          const Where* includedFrom) {
  if (auto it = documents.find(path.relative); it != documents.end()) return *it->second;
  const std::string text = ReadOrRaise(path, from);
  auto doc = std::make_shared<const Json>(
      Within(includedFrom, [&] { return loader::ParseJson(text, path.display); }));
  return *documents.emplace(path.relative, std::move(doc)).first->second;
}

const Json& AssetDatabase::Impl::Open(const std::string& assetPath, const Where* from, AssetPath& path) {
  std::string reason;
  if (!Locate(assetPath, path, reason)) RaiseAt(from, assetPath, reason);
  if (std::find(loading.begin(), loading.end(), path.relative) != loading.end()) {
    std::string chain;
    for (const std::string& p : loading) chain += loader::Clip(p) + " -> ";
    const std::string what =
        loader::Clip(path.relative) + " includes itself (" + chain + loader::Clip(path.relative) + ")";
    if (from) Raise(from->file, from->at, what);
    Raise(path.display, "", what);
  }
  if (loading.size() >= loader::kMaxFileNesting) {
    const std::string what =
        "files nested deeper than " + std::to_string(loader::kMaxFileNesting) + " levels";
    if (from) Raise(from->file, from->at, what);
    Raise(path.display, "", what);
  }
  return Document(path, from, from);
}

GameObject& AssetDatabase::Impl::Template(const std::string& assetPath, const Where* from) {
  AssetPath path;
  std::string reason;
  if (Locate(assetPath, path, reason)) {
    if (auto it = templates.find(path.relative); it != templates.end()) {
      if (GameObject* cached = it->second.Get()) return *cached;
      templates.erase(it);  // game code destroyed it: read it again
    }
  }
  const Json& doc = Open(assetPath, from, path);
  LoadingScope scope(loading, path.relative);
  GameObject& built = Within(from, [&]() -> GameObject& { return BuildTemplate(path, doc); });
  documents.erase(path.relative);
  return built;
}

size_t AssetDatabase::Impl::TemplateSize(const std::string& relative) const {
  auto it = templateSizes.find(relative);
  return it == templateSizes.end() ? 1 : it->second;
}

int AssetDatabase::Impl::TemplateHeight(const std::string& relative) const {
  auto it = templateHeights.find(relative);
  return it == templateHeights.end() ? 1 : it->second;
}

DataAsset& AssetDatabase::Impl::Asset(const std::string& assetPath, const Where* from) {
  AssetPath path;
  std::string reason;
  if (Locate(assetPath, path, reason)) {
    if (auto it = assets.find(path.relative); it != assets.end()) return *it->second;
  }
  const Json& doc = Open(assetPath, from, path);
  LoadingScope scope(loading, path.relative);
  DataAsset& built = Within(from, [&]() -> DataAsset& { return BuildAsset(path, doc); });
  documents.erase(path.relative);
  return built;
}

GameObject& AssetDatabase::Impl::BuildTemplate(const AssetPath& path, const Json& doc) {
  if (!doc.is_object()) Raise(path.display, "", "expected an object with \"root\"");
  for (const auto& [key, value] : doc.items())
    if (key != "root") Raise(path.display, loader::Member("", key), "unknown key");
  if (!doc.contains("root")) Raise(path.display, "", "missing \"root\"");
  FileContext ctx{*this, path.display, &engine.templateHolder()};
  ctx.document = &doc;
  try {
    const std::string rootAt = "/root";
    GameObject& built = loader::BuildEntry(ctx, doc["root"], rootAt, nullptr);
    loader::ResolveFixups(ctx);
    templates[path.relative] = Ref<GameObject>(built);
    templateHeights[path.relative] = TreeHeight(built);
    templateSizes[path.relative] = ctx.objects;
    return built;
  } catch (LoadFailure&) {
    for (GameObject* r : ctx.roots) internal::DiscardSilently(*r);
    throw;
  }
}

DataAsset& AssetDatabase::Impl::BuildAsset(const AssetPath& path, const Json& doc) {
  if (!doc.is_object()) Raise(path.display, "", "expected an object with \"type\"");
  auto typeIt = doc.find("type");
  if (typeIt == doc.end()) Raise(path.display, "", "missing \"type\"");
  if (!typeIt->is_string()) Raise(path.display, "/type", "expected string");
  const std::string typeName = typeIt->get<std::string>();
  const TypeInfo* type = TypeInfo::Find(typeName);
  if (!type) Raise(path.display, "/type", "unknown data asset type \"" + loader::Clip(typeName) + "\"");
  if (!type->isAsset || !type->create)
    Raise(path.display, "/type", "\"" + typeName + "\" is not a data asset type");

  std::unique_ptr<Object> made = type->create();
  auto* raw = dynamic_cast<DataAsset*>(made.get());
  if (!raw) Raise(path.display, "/type", "\"" + typeName + "\" is not a data asset type");
  made.release();
  std::unique_ptr<DataAsset> asset(raw);
  asset->_assetPath = path.relative;

  FileContext ctx{*this, path.display, nullptr};
  ctx.document = &doc;
  loader::ReadFields(ctx, type->fields, type->name, doc, static_cast<Object*>(asset.get()), loader::Place(),
                     {"type"});
  loader::ResolveFixups(ctx);
  DataAsset& result = *asset;
  assets[path.relative] = std::move(asset);
  return result;
}

// ---- public face ----

AssetDatabase::AssetDatabase(Engine& engine)
    : _engine(engine), _impl(std::make_unique<Impl>(engine, engine.options().assetsRoot)) {}

AssetDatabase::~AssetDatabase() = default;

void AssetDatabase::Impl::Exchange(Read& read) {
  templates.swap(read.templates);
  templateHeights.swap(read.templateHeights);
  templateSizes.swap(read.templateSizes);
  assets.swap(read.assets);
  located.swap(read.located);
  documents.swap(read.documents);
}

namespace {
template <class T, class F>
T* Report(LoadResult* result, F&& load) {
  try {
    T* loaded = &load();
    if (result) result->error.clear();
    return loaded;
  } catch (LoadFailure& failure) {
    if (result)
      result->error = std::move(failure.message);
    else
      Log::Error(failure.message);
    return nullptr;
  }
}
}  // namespace

GameObject* AssetDatabase::LoadTemplate(const std::string& assetPath, LoadResult* result) {
  return Report<GameObject>(result, [&]() -> GameObject& { return _impl->Template(assetPath, nullptr); });
}

DataAsset* AssetDatabase::LoadDataAsset(const std::string& assetPath, LoadResult* result) {
  return Report<DataAsset>(result, [&]() -> DataAsset& { return _impl->Asset(assetPath, nullptr); });
}

std::optional<fs::path> AssetDatabase::Resolve(const std::string& assetPath) const {
  AssetPath path;
  std::string reason;
  if (!_impl->Locate(assetPath, path, reason)) return std::nullopt;
  return path.full;
}

std::optional<std::string> AssetDatabase::ReadText(const std::string& assetPath, std::string* why) const {
  AssetPath path;
  std::string reason;
  std::optional<std::string> text;
  if (_impl->Locate(assetPath, path, reason)) text = _impl->files.Read(path, reason);
  if (!text && why) *why = reason;
  return text;
}

}  // namespace kb
