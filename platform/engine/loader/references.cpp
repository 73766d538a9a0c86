// Local ids of a file, resolved once all of its objects and components exist.
//
// An id names an object or a component of the same file (one id space per file). A component
// reference may name an object: its first component of the wanted type. An event target may
// name an object too: its first component that has the operation.
#include "platform/engine/game_object.h"
#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

namespace {

// Turns a file-local id into its object or component; references, event targets and object
// arguments all come through here. Raise does not return, so the iterator is valid when it is
// dereferenced.
Object& Lookup(const FileContext& ctx, int id, const Place& pointer) {
  auto it = ctx.ids.find(id);
  if (it == ctx.ids.end())
    Raise(ctx.display, pointer, "no object or component with id " + std::to_string(id) + " in this file");
  return *it->second;
}

// A game object is searched for a component of the type, while a component must itself be of that
// type or derive from it. The id is passed only for the error text.
Component& ComponentFor(const FileContext& ctx, Object& found, int id, const TypeInfo& type,
                        const Place& pointer) {
  if (auto* object = dynamic_cast<GameObject*>(&found)) {
    if (Component* c = FirstOfType(*object, type)) return *c;
    Raise(ctx.display, pointer, "object " + std::to_string(id) + " has no " + type.name + " component");
  }
  if (!found.Type().IsA(type))
    Raise(ctx.display, pointer,
          "expected " + type.name + ", id " + std::to_string(id) + " is " + found.Type().name);
  // The cast holds because the map contains only game objects and components: the first kind was
  // handled above, and IsA has just confirmed the type.
  return static_cast<Component&>(found);
}

// Fills one reference slot. A null componentType means the slot wants a game object itself, so an
// id that names a component is refused rather than replaced by its owner.
void ResolveRef(const FileContext& ctx, const RefFixup& fixup) {
  const Place at(*ctx.document, *fixup.value);
  Object& found = Lookup(ctx, fixup.id, at);
  if (fixup.componentType) {
    fixup.slot->ResetTo(&ComponentFor(ctx, found, fixup.id, *fixup.componentType, at));
    return;
  }
  if (!dynamic_cast<GameObject*>(&found))
    Raise(
        ctx.display, at,
        "expected an object, id " + std::to_string(fixup.id) + " is a component (" + found.Type().name + ")");
  fixup.slot->ResetTo(&found);
}

// A missing argument (v is a null pointer) gives the kind's zero value: false, 0, an empty string
// or an empty reference. An explicit JSON null is different: None and Object accept it here, the
// other kinds hand it to their reader.
OperationArg ReadArgument(FileContext& ctx, const OperationInfo& op, const Json* v, const Place& pointer) {
  const bool absent = v == nullptr;
  switch (op.arg) {
    case ArgKind::None:
      if (!absent && !v->is_null())
        Raise(ctx.display, pointer, "operation " + op.name + " takes no argument");
      return {};
    case ArgKind::Bool:
      return absent ? false : ReadBool(ctx.display, *v, pointer);
    case ArgKind::Int:
      return absent ? 0 : ReadInt(ctx.display, *v, pointer);
    case ArgKind::Float:
      return absent ? 0.0f : ReadFloat(ctx.display, *v, pointer);
    case ArgKind::String:
      return absent ? std::string() : ReadString(ctx.display, *v, pointer);
    case ArgKind::Object:
      if (absent || v->is_null()) return RefBase();
      // An integer is an id of this same file and may name either an object or a component;
      // nothing narrows the type here.
      if (v->is_number_integer()) return RefBase(&Lookup(ctx, ReadId(ctx, *v, pointer), pointer));
      if (v->is_string()) {
        const Where from{ctx.display, pointer};
        return RefBase(&ctx.db.Template(v->get<std::string>(), &from));
      }
      Raise(ctx.display, pointer, "expected id, template path or null");
  }
  Raise(ctx.display, pointer, "argument kind not readable");
}

void ResolveEvent(FileContext& ctx, const EventFixup& fixup) {
  const Place entryAt(*ctx.document, *fixup.entry);
  const Place operationAt(entryAt, "operation");
  Object& found = Lookup(ctx, fixup.target, Place(entryAt, "target"));
  Object* target = nullptr;
  const OperationInfo* op = nullptr;
  if (auto* object = dynamic_cast<GameObject*>(&found)) {
    for (const auto& c : object->components()) {
      // The assignment inside the condition is intended: op stays null when no component matches,
      // and the check after the loop relies on that.
      if ((op = c->Type().FindOperation(fixup.operation))) {
        target = c.get();
        break;
      }
    }
    if (!op)
      Raise(ctx.display, operationAt,
            "object " + std::to_string(fixup.target) + " has no component with operation \"" +
                Clip(fixup.operation) + "\"");
  } else {
    op = found.Type().FindOperation(fixup.operation);
    if (!op)
      Raise(ctx.display, operationAt,
            found.Type().name + " has no operation \"" + Clip(fixup.operation) + "\"");
    target = &found;
  }
  // The argument can only be read once op is known, since op->arg selects the format. It also
  // comes before the other two writes, so a bad argument raises while the slot is still unchanged.
  fixup.slot->argument = ReadArgument(ctx, *op, fixup.argument, Place(entryAt, "argument"));
  fixup.slot->target.ResetTo(target);
  fixup.slot->operation = op->name;
}

}  // namespace

// Runs after the whole tree is built, so an entry may refer to an id that appears further down the
// file.
void ResolveFixups(FileContext& ctx) {
  for (const RefFixup& fixup : ctx.refs) ResolveRef(ctx, fixup);
  for (const EventFixup& fixup : ctx.events) ResolveEvent(ctx, fixup);
}

}  // namespace kb::loader
