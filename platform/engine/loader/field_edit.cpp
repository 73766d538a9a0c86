// One field of a live object set from authored text, read by the loader's own field reader so
// the value passes exactly the checks a file's would.
#include "platform/engine/loader/loader_internal.h"

namespace kb {

namespace {

bool NamesOthers(FieldKind kind) {
  return kind == FieldKind::GameObjectRef || kind == FieldKind::ComponentRef || kind == FieldKind::AssetRef ||
         kind == FieldKind::EventList;
}

}  // namespace

std::string AssetDatabase::EditField(Object& owner, std::string_view fieldName, const std::string& jsonText,
                                     const std::string& where) {
  const TypeInfo& type = owner.Type();
  const FieldInfo* field = type.FindField(fieldName);
  const std::string at = where + ": /" + std::string(fieldName) + ": ";
  if (!field) return at + "no such field of " + type.name;
  if (NamesOthers(field->type.kind) || !type.create) return at + "not editable here";
  try {
    // The text on its own first, so a fault in it is placed in what was typed.
    (void)loader::ParseJson(jsonText, where);
    const loader::Json entry = loader::ParseJson("{\"" + field->name + "\": " + jsonText + "}", where);
    std::unique_ptr<Object> read = type.create();
    std::unique_ptr<Object> before = type.create();
    loader::FileContext ctx{*_impl, where};
    loader::ReadFields(ctx, {*field}, type.name, entry, read.get(), loader::Place(), {});
    field->copy(&owner, before.get());
    field->copy(read.get(), &owner);
    if (type.check)
      if (const std::string problem = type.check(owner); !problem.empty()) {
        field->copy(before.get(), &owner);
        return where + ": " + problem;
      }
    return "";
  } catch (const loader::LoadFailure& failure) {
    return failure.message;
  }
}

}  // namespace kb
