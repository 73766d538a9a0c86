// One field of a live object set from authored text, read by the loader's own field reader so
// the value passes exactly the checks a file's would; or a reference set to a live object.
#include "platform/engine/game_object.h"
#include "platform/engine/loader/loader_internal.h"

namespace kb {

namespace {

// Local ids mean nothing outside their file, and event lists bind by them: these are not
// read from typed text. (An asset reference is a path and reads as in a file.)
bool NamesLocalIds(FieldKind kind) {
  return kind == FieldKind::GameObjectRef || kind == FieldKind::ComponentRef || kind == FieldKind::EventList;
}

// Sets the field by `write` and runs the type's check as a load does; a failed check puts the
// old value back. Returns the check's message placed at `where`, or "".
template <class Write>
std::string WriteChecked(Object& owner, const FieldInfo& field, const std::string& where, Write write) {
  const TypeInfo& type = owner.Type();
  std::unique_ptr<Object> before = type.create();
  field.copy(&owner, before.get());
  write();
  if (type.check)
    if (const std::string problem = type.check(owner); !problem.empty()) {
      field.copy(before.get(), &owner);
      return where + ": " + problem;
    }
  return "";
}

}  // namespace

std::string AssetDatabase::EditField(Object& owner, std::string_view fieldName, const std::string& jsonText,
                                     const std::string& where) {
  const TypeInfo& type = owner.Type();
  const FieldInfo* field = type.FindField(fieldName);
  const std::string at = where + ": /" + std::string(fieldName) + ": ";
  if (!field) return at + "no such field of " + type.name;
  if (NamesLocalIds(field->type.kind) || !type.create) return at + "not editable here";
  try {
    // The text on its own first, so a fault in it is placed in what was typed.
    (void)loader::ParseJson(jsonText, where);
    const loader::Json entry = loader::ParseJson("{\"" + field->name + "\": " + jsonText + "}", where);
    std::unique_ptr<Object> read = type.create();
    loader::FileContext ctx{*_impl, where};
    loader::ReadFields(ctx, {*field}, type.name, entry, read.get(), loader::Place(), {});
    return WriteChecked(owner, *field, where, [&] { field->copy(read.get(), &owner); });
  } catch (const loader::LoadFailure& failure) {
    return failure.message;
  }
}

std::vector<DataAsset*> AssetDatabase::LoadedDataAssets() const {
  std::vector<DataAsset*> loaded;
  for (const auto& [path, asset] : _impl->assets) loaded.push_back(asset.get());
  return loaded;
}

std::string AssetDatabase::EditReference(Object& owner, std::string_view fieldName, GameObject* target,
                                         const std::string& where) {
  const TypeInfo& type = owner.Type();
  const FieldInfo* field = type.FindField(fieldName);
  const std::string at = where + ": /" + std::string(fieldName) + ": ";
  if (!field) return at + "no such field of " + type.name;
  const FieldKind kind = field->type.kind;
  if ((kind != FieldKind::GameObjectRef && kind != FieldKind::ComponentRef) || !type.create)
    return at + "not a reference to an object";
  const Object* chosen = target;
  if (target && kind == FieldKind::ComponentRef) {
    chosen = loader::FirstOfType(*target, *field->type.refType);
    if (!chosen)
      return at + "object \"" + target->name() + "\" has no " + field->type.refType->name + " component";
  }
  auto& slot = *static_cast<RefBase*>(field->address(&owner));
  return WriteChecked(owner, *field, where, [&] { slot.ResetTo(chosen); });
}

}  // namespace kb
