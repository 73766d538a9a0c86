// Reads authored values into members through the type's schema.
//
// Values by field kind: Bool true/false; Int an integer; Float any number; String text;
// Vector2/Vector3 [x, y(, z)]; Quaternion Euler degrees [x, y, z]; Color [r, g, b(, a)];
// LayerMask a list of layer numbers or names; Enum a value name; Struct an object of its fields;
// List an array; GameObjectRef / ComponentRef a local id, a template path or null; AssetRef a
// data-asset path or null; EventList [{"target": id, "operation": name, "argument": value}].
// Local ids are resolved after the whole file is built (references.cpp).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

int ReadInt(const std::string& file, const Json& v, const Place& at) {
  if (!v.is_number_integer()) Raise(file, at, "expected integer");
  // The unsigned form is compared before any conversion to a signed type: 18446744073709551615
  // taken as int64_t would turn into -1 and pass the range test below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT_MAX)) Raise(file, at, "integer out of range");
    return static_cast<int>(u);
  }
  const auto i = v.get<int64_t>();
  if (i < INT_MIN || i > INT_MAX) Raise(file, at, "integer out of range");
  return static_cast<int>(i);
}

float ReadFloat(const std::string& file, const Json& v, const Place& at) {
  if (!v.is_number()) Raise(file, at, "expected number");
  const double d = v.get<double>();
  // Tested as a double, before narrowing: 1e39 is a fine double but beyond FLT_MAX, and casting it
  // to float would be undefined. The negated comparison refuses NaN too, since every comparison
  // with NaN is false.
  if (!(std::fabs(d) <= FLT_MAX)) Raise(file, at, "number out of range");
  return static_cast<float>(d);
}

std::string ReadString(const std::string& file, const Json& v, const Place& at) {
  if (!v.is_string()) Raise(file, at, "expected string");
  return v.get<std::string>();
}

bool ReadBool(const std::string& file, const Json& v, const Place& at) {
  if (!v.is_boolean()) Raise(file, at, "expected boolean");
  return v.get<bool>();
}

// Gives a bit index in 0..31, which ReadLayerMask relies on for its shift. A name is searched
// among the first 32 configured names and the lowest match wins; an empty name matches nothing,
// even where a layer's own name is empty.
int ReadLayer(const FileContext& ctx, const Json& v, const Place& at) {
  if (v.is_string()) {
    const std::string name = v.get<std::string>();
    const std::vector<std::string>& names = ctx.db.engine.settings().layerNames;
    for (size_t i = 0; i < names.size() && i < 32; ++i)
      if (!name.empty() && names[i] == name) return static_cast<int>(i);
    Raise(ctx.display, at, "unknown layer \"" + Clip(name) + "\"");
  }
  // Tested here although ReadInt tests it again, so that the message mentions names as well as
  // numbers.
  if (!v.is_number_integer()) Raise(ctx.display, at, "expected layer number or name");
  const int layer = ReadInt(ctx.display, v, at);
  if (layer < 0 || layer > 31) Raise(ctx.display, at, "layer out of range 0..31");
  return layer;
}

// Only the form of the id is checked, so a negative or unknown one passes; whether it names
// anything is settled when the fixups are resolved.
int ReadId(const FileContext& ctx, const Json& v, const Place& at) {
  if (!ctx.scene) Raise(ctx.display, at, "local ids cannot be used in a data asset");
  return ReadInt(ctx.display, v, at);
}

// Both bounds on the count are inclusive, and the upper one is also held to Numbers::kMost so the
// loop cannot write past the fixed storage of the result.
Numbers ReadNumbers(const std::string& file, const Json& v, const Place& at, size_t min, size_t max,
                    const char* expected) {
  if (!v.is_array() || v.size() < min || v.size() > std::min(max, Numbers::kMost)) Raise(file, at, expected);
  Numbers out;
  for (size_t i = 0; i < v.size(); ++i) {
    // The element's pointer is only spelled out for the message of a bad number.
    const Json& number = v[i];
    // The 0.0 only keeps get<double> from throwing nlohmann's own type error on a non-number; it
    // is not stored, because the next line raises for that element.
    const double d = number.is_number() ? number.get<double>() : 0.0;
    // ReadFloat is called for its error alone. It makes the same two tests, so it raises whenever
    // this condition holds; the tests must stay in step, or a bad element would be stored.
    if (!number.is_number() || !(std::fabs(d) <= FLT_MAX)) ReadFloat(file, number, Place(at, i));
    out.values[out.count++] = static_cast<float>(d);
  }
  return out;
}

// The first match in component order wins, and a component of a derived type counts as a match.
// Null means none was found, which callers turn into their own message.
Component* FirstOfType(const GameObject& object, const TypeInfo& type) {
  for (const auto& c : object.components())
    if (c->Type().IsA(type)) return c.get();
  return nullptr;
}

namespace {

LayerMask ReadLayerMask(const FileContext& ctx, const Json& v, const Place& at) {
  if (!v.is_array()) Raise(ctx.display, at, "expected array of layer numbers or names");
  LayerMask mask;
  // Each entry ORs in one bit, so [0, 3] adds 1 and 8, and a repeated layer changes nothing. The
  // shifted 1 is unsigned to keep layer 31 well defined.
  for (size_t i = 0; i < v.size(); ++i) mask.value |= 1u << ReadLayer(ctx, v[i], Place(at, i));
  return mask;
}

int ReadEnum(const FileContext& ctx, const EnumInfo& info, const Json& v, const Place& at) {
  if (!v.is_string()) Raise(ctx.display, at, "expected " + info.name + " value name");
  const std::string name = v.get<std::string>();
  const int* value = info.ValueOf(name);
  if (!value) Raise(ctx.display, at, "unknown " + info.name + " value \"" + Clip(name) + "\"");
  return *value;
}

void ReadList(FileContext& ctx, const FieldType& type, const Json& v, void* slot, const Place& at) {
  if (!v.is_array()) Raise(ctx.display, at, "expected array");
  // A limit of 0 means no limit. The count is checked before the resize, so an oversized list
  // leaves the slot as it was.
  if (type.mostElements != 0 && v.size() > type.mostElements)
    Raise(ctx.display, at,
          std::to_string(v.size()) + " entries, more than the " + std::to_string(type.mostElements) +
              " allowed");
  // Sized once, before any element is read: a reference inside an element may queue its own
  // address in ctx.refs, and a later resize could move it.
  type.list.resize(slot, v.size());
  for (size_t i = 0; i < v.size(); ++i)
    ReadValue(ctx, *type.element, v[i], type.list.at(slot, i), Place(at, i));
}

void ReadObjectRef(FileContext& ctx, const FieldType& type, const Json& v, void* slot, const Place& at) {
  auto& ref = *static_cast<RefBase*>(slot);
  const bool wantsComponent = type.kind == FieldKind::ComponentRef;
  if (v.is_null()) {
    ref.Reset();
  } else if (v.is_number_integer()) {
    // The target may not be built yet, so the slot's address is queued and the reference keeps its
    // old value until then. The fixup also points at the JSON value, so both the owner and the
    // document must outlive the resolving step. A null type marks a reference to the object
    // itself.
    ctx.refs.push_back({&ref, ReadId(ctx, v, at), wantsComponent ? type.refType : nullptr, &v});
  } else if (v.is_string()) {
    const std::string path = v.get<std::string>();
    const Where from{ctx.display, at};
    GameObject& root = ctx.db.Template(path, &from);
    if (!wantsComponent) {
      ref.ResetTo(&root);
      return;
    }
    // Only the components of the template's root are searched, not those of its children.
    Component* c = FirstOfType(root, *type.refType);
    if (!c)
      Raise(ctx.display, at, "template " + Clip(path) + " has no " + type.refType->name + " on its root");
    ref.ResetTo(c);
  } else {
    Raise(ctx.display, at, "expected id, template path or null");
  }
}

void ReadAssetRef(FileContext& ctx, const FieldType& type, const Json& v, void* slot, const Place& at) {
  auto& ref = *static_cast<RefBase*>(slot);
  if (v.is_null()) {
    ref.Reset();
    return;
  }
  if (!v.is_string()) Raise(ctx.display, at, "expected asset path or null");
  const std::string path = v.get<std::string>();
  const Where from{ctx.display, at};
  DataAsset& asset = ctx.db.Asset(path, &from);
  // Checked before the reference is set, so an asset of the wrong type leaves the old value in
  // place. A type derived from the expected one is accepted.
  if (!asset.Type().IsA(*type.refType))
    Raise(ctx.display, at, "expected " + type.refType->name + ", " + Clip(path) + " is " + asset.Type().name);
  ref.ResetTo(&asset);
}

void ReadEvents(FileContext& ctx, const Json& v, void* slot, const Place& at) {
  if (!v.is_array()) Raise(ctx.display, at, "expected array");
  auto& events = *static_cast<EventList*>(slot);
  events.bindings.clear();
  events.bindings.resize(v.size());  // not resized again: the fixups point into it
  for (size_t i = 0; i < v.size(); ++i) {
    const Json& entry = v[i];
    const Place entryAt(at, i);
    if (!entry.is_object()) Raise(ctx.display, entryAt, "expected {\"target\": id, \"operation\": name}");
    // Unknown keys are refused before missing ones are looked for, so a misspelt "oparation" is
    // reported as itself rather than as a missing "operation".
    for (const auto& [key, value] : entry.items())
      if (key != "target" && key != "operation" && key != "argument")
        Raise(ctx.display, Place(entryAt, key), "unknown key");
    if (!entry.contains("target")) Raise(ctx.display, entryAt, "missing \"target\"");
    if (!entry.contains("operation")) Raise(ctx.display, entryAt, "missing \"operation\"");
    EventFixup fixup;
    fixup.slot = &events.bindings[i];
    // ReadId raises without a scene, so in a data asset only an empty event list can be read.
    fixup.target = ReadId(ctx, entry["target"], Place(entryAt, "target"));
    fixup.operation = ReadString(ctx.display, entry["operation"], Place(entryAt, "operation"));
    // The argument is kept as a pointer into the document, unread, because the operation that
    // determines its type is not looked up here.
    if (auto arg = entry.find("argument"); arg != entry.end()) fixup.argument = &*arg;
    fixup.entry = &entry;
    ctx.events.push_back(std::move(fixup));
  }
}

}  // namespace

// The slot must point to a member of exactly the C++ type its kind stands for, as the casts from
// void* check nothing. Lists and structs come back here for their parts, one level further into
// the document each time, so the parser's depth limit bounds the recursion.
void ReadValue(FileContext& ctx, const FieldType& type, const Json& v, void* slot, const Place& at) {
  switch (type.kind) {
    case FieldKind::Bool:
      *static_cast<bool*>(slot) = ReadBool(ctx.display, v, at);
      return;
    case FieldKind::Int:
      *static_cast<int*>(slot) = ReadInt(ctx.display, v, at);
      return;
    case FieldKind::Byte: {
      const int i = ReadInt(ctx.display, v, at);
      // Tested as an int, since the cast would silently turn 256 into 0.
      if (i < 0 || i > 255) Raise(ctx.display, at, "expected integer 0..255");
      *static_cast<uint8_t*>(slot) = static_cast<uint8_t>(i);
      return;
    }
    case FieldKind::Float:
      *static_cast<float*>(slot) = ReadFloat(ctx.display, v, at);
      return;
    case FieldKind::String:
      *static_cast<std::string*>(slot) = ReadString(ctx.display, v, at);
      return;
    case FieldKind::Vector2: {
      auto n = ReadNumbers(ctx.display, v, at, 2, 2, "expected [x, y]");
      *static_cast<Vector2*>(slot) = {n[0], n[1]};
      return;
    }
    case FieldKind::Vector3: {
      auto n = ReadNumbers(ctx.display, v, at, 3, 3, "expected [x, y, z]");
      *static_cast<Vector3*>(slot) = {n[0], n[1], n[2]};
      return;
    }
    case FieldKind::Quaternion: {
      auto n = ReadNumbers(ctx.display, v, at, 3, 3, "expected Euler degrees [x, y, z]");
      *static_cast<Quaternion*>(slot) = Quaternion::Euler(n[0], n[1], n[2]);
      return;
    }
    // Three numbers give an opaque colour: [1, 0.5, 0] gets alpha 1. Components are not held to
    // 0..1.
    case FieldKind::Color: {
      auto n = ReadNumbers(ctx.display, v, at, 3, 4, "expected [r, g, b] or [r, g, b, a]");
      *static_cast<Color*>(slot) = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
      return;
    }
    case FieldKind::LayerMask:
      *static_cast<LayerMask*>(slot) = ReadLayerMask(ctx, v, at);
      return;
    // Written through an int pointer, so an enum member must be stored as an int.
    case FieldKind::Enum:
      *static_cast<int*>(slot) = ReadEnum(ctx, *type.enumInfo, v, at);
      return;
    case FieldKind::Struct:
      if (!v.is_object()) Raise(ctx.display, at, "expected object");
      ReadFields(ctx, type.structInfo->fields, type.structInfo->name, v, slot, at, {});
      return;
    case FieldKind::List:
      ReadList(ctx, type, v, slot, at);
      return;
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
      ReadObjectRef(ctx, type, v, slot, at);
      return;
    case FieldKind::AssetRef:
      ReadAssetRef(ctx, type, v, slot, at);
      return;
    case FieldKind::EventList:
      ReadEvents(ctx, v, slot, at);
      return;
  }
  // Each case above returns, so only a kind without a case gets here.
  Raise(ctx.display, at, "field kind not readable");
}

// Goes through the keys of the document, not the schema, so a field that is not mentioned keeps
// the value the owner already had. Fields are written one at a time and not undone if a later one
// raises; EditField therefore reads into a fresh object and copies from it only on success.
void ReadFields(FileContext& ctx, const std::vector<FieldInfo>& fields, const std::string& ownerName,
                const Json& entry, void* owner, const Place& at,
                std::initializer_list<std::string_view> reserved) {
  for (const auto& [key, value] : entry.items()) {
    bool skip = false;
    // Reserved keys belong to the caller and are passed over before the schema is searched, so
    // they are not reported as unknown.
    for (std::string_view r : reserved) skip = skip || key == r;
    if (skip) continue;
    const Place fieldAt(at, key);
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields)
      if (f.name == key) field = &f;
    if (!field) Raise(ctx.display, fieldAt, "unknown field of " + ownerName);
    ReadValue(ctx, field->type, value, field->address(owner), fieldAt);
  }
}

}  // namespace kb::loader
