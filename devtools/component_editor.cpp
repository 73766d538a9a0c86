/*
 * Reads the reflected fields of components and assets into plain values an editor can show, and
 * writes edited values back. Reading goes from a field's slot through ValueToJson into a
 * FieldValue, which carries the JSON text and, for simple kinds, a typed copy. Writing turns the
 * FieldValue back into JSON for the asset store's EditField, except that object references are
 * looked up by name and go to EditReference. Both ways must agree on the shape of each kind, such
 * as three angles for a rotation. Transforms bypass all this and are read and set directly.
 */
#include "devtools/component_editor.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "devtools/scene_tree.h"
#include "platform/engine/engine_core.h"

namespace kb::devtools {
namespace {

using Json = nlohmann::json;

// The shortest text that reads back as the same float, so 0.1f shows as 0.1.
Json Number(float value) {
  // Widening the float straight to double would dump 0.1f as 0.10000000149011612; going through
  // its shortest text gives the double nearest 0.1 instead.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return Json(std::stod(std::string(text, end)));
}

// The values must lie side by side in memory: callers pass the address of a vector's or colour's
// first member and the number of floats that follow from there.
Json Numbers(const float* values, int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back(Number(values[i]));
  return list;
}

Json MaskJson(Engine& engine, uint32_t mask) {
  const std::vector<std::string>& names = engine.settings().layerNames;
  Json list = Json::array();
  // Set bits are listed from the lowest up, by name where the settings have one and by number
  // otherwise. Mask 5 with layer 0 named "Default" and layer 2 unnamed gives ["Default",2].
  for (int layer = 0; layer < 32; ++layer)
    if ((mask >> layer) & 1u) {
      const bool named =
          static_cast<size_t>(layer) < names.size() && !names[static_cast<size_t>(layer)].empty();
      list.push_back(named ? Json(names[static_cast<size_t>(layer)]) : Json(layer));
    }
  return list;
}

// An asset is named by its path, a game object by its own name and a component by that of the
// object carrying it. An empty result means the reference has no target.
std::string RefName(const FieldType& type, const void* slot) {
  const Object* target = static_cast<const RefBase*>(slot)->GetObject();
  if (!target) return "";
  if (type.kind == FieldKind::AssetRef) return static_cast<const DataAsset*>(target)->assetPath();
  if (const auto* object = dynamic_cast<const GameObject*>(target)) return object->name();
  return static_cast<const Component*>(target)->gameObject().name();
}

Json ValueToJson(Engine& engine, const FieldType& type, const void* slot);

// Calls ValueToJson for each field, which calls back here for nested structs. The JSON object
// sorts its keys, so they come out alphabetically and not in the order of the fields.
Json StructToJson(Engine& engine, const StructInfo& info, const void* owner) {
  Json entry = Json::object();
  for (const FieldInfo& field : info.fields)
    entry[field.name] = ValueToJson(engine, field.type, field.address(const_cast<void*>(owner)));
  return entry;
}

Json ValueToJson(Engine& engine, const FieldType& type, const void* slot) {
  switch (type.kind) {
    case FieldKind::Bool:
      return *static_cast<const bool*>(slot);
    case FieldKind::Int:
    case FieldKind::Enum:
      // A value the enum has no name for falls through to its plain number; ReadField then finds
      // no string and leaves the name empty.
      if (type.kind == FieldKind::Enum)
        if (const std::string* name = type.enumInfo->NameOf(*static_cast<const int*>(slot))) return *name;
      return *static_cast<const int*>(slot);
    case FieldKind::Byte:
      return *static_cast<const uint8_t*>(slot);
    case FieldKind::Float:
      return Number(*static_cast<const float*>(slot));
    case FieldKind::String:
      return *static_cast<const std::string*>(slot);
    case FieldKind::Vector2:
      return Numbers(&static_cast<const Vector2*>(slot)->x, 2);
    case FieldKind::Vector3:
      return Numbers(&static_cast<const Vector3*>(slot)->x, 3);
    case FieldKind::Quaternion: {
      // Rotations are shown as three Euler angles, not four components, which is why NumberCount
      // gives 3 for them.
      const Vector3 euler = static_cast<const Quaternion*>(slot)->eulerAngles();
      return Numbers(&euler.x, 3);
    }
    case FieldKind::Color:
      return Numbers(&static_cast<const Color*>(slot)->r, 4);
    case FieldKind::LayerMask:
      return MaskJson(engine, static_cast<const LayerMask*>(slot)->value);
    case FieldKind::Struct:
      return StructToJson(engine, *type.structInfo, slot);
    case FieldKind::List: {
      Json list = Json::array();
      void* items = const_cast<void*>(slot);
      for (size_t i = 0; i < type.list.size(slot); ++i)
        list.push_back(ValueToJson(engine, *type.element, type.list.at(items, i)));
      return list;
    }
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef: {
      const std::string name = RefName(type, slot);
      return name.empty() ? Json(nullptr) : Json(name);
    }
    case FieldKind::EventList:
      // Only a summary such as "2 bindings", not a value that could be written back; TypedAsText
      // refuses this kind.
      return std::to_string(static_cast<const EventList*>(slot)->bindings.size()) + " bindings";
  }
  return nullptr;
}

// Whether the value can be typed as a file gives it: local ids and event bindings cannot.
bool TypedAsText(const FieldType& type) {
  // Lists and structs are judged by what they hold, so one object reference anywhere inside a
  // struct rules out the whole struct, and a list of such structs as well.
  switch (type.kind) {
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::EventList:
      return false;
    case FieldKind::List:
      return TypedAsText(*type.element);
    case FieldKind::Struct:
      for (const FieldInfo& field : type.structInfo->fields)
        if (!TypedAsText(field.type)) return false;
      return true;
    default:
      return true;
  }
}

bool IsObjectRef(FieldKind kind) {
  return kind == FieldKind::GameObjectRef || kind == FieldKind::ComponentRef;
}

}  // namespace

// How many entries of FieldValue::numbers a kind uses. ReadField indexes the JSON array by this
// count, so it must match what ValueToJson lists for the kind; 0 means the value has no such
// numbers.
int NumberCount(FieldKind kind) {
  switch (kind) {
    case FieldKind::Float:
      return 1;
    case FieldKind::Vector2:
      return 2;
    case FieldKind::Vector3:
    case FieldKind::Quaternion:
      return 3;
    case FieldKind::Color:
      return 4;
    default:
      return 0;
  }
}

FieldValue ReadField(Engine& engine, const Object& owner, const FieldInfo& field) {
  FieldValue value;
  const void* slot = field.address(const_cast<Object*>(&owner));
  const FieldType& type = field.type;
  const Json json = ValueToJson(engine, type, slot);
  // The JSON text is filled in for every kind; the switch below only adds the typed copy that
  // ValueJson or WriteField reads back.
  value.json = json.dump();
  switch (type.kind) {
    case FieldKind::Bool:
      value.flag = json.get<bool>();
      break;
    case FieldKind::Int:
    case FieldKind::Byte:
      value.number = json.get<int>();
      break;
    case FieldKind::Enum:
      value.name = json.is_string() ? json.get<std::string>() : "";
      break;
    case FieldKind::LayerMask:
      value.mask = static_cast<const LayerMask*>(slot)->value;
      break;
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef:
      value.name = RefName(type, slot);
      break;
    case FieldKind::Float:
      // Taken from the slot because a lone float's JSON is a bare number, not an array the default
      // case could index.
      value.numbers[0] = *static_cast<const float*>(slot);
      break;
    case FieldKind::EventList:
      value.name = json.get<std::string>();
      break;
    default:
      // For strings, lists and structs the count is 0, so nothing is indexed and the JSON text
      // alone carries the value.
      for (int i = 0; i < NumberCount(type.kind); ++i)
        value.numbers[i] = json[static_cast<size_t>(i)].get<float>();
      break;
  }
  return value;
}

std::vector<FieldRow> ReadFields(Engine& engine, Object& owner) {
  std::vector<FieldRow> rows;
  // The last value of a row tells whether the field can be edited: as text, or by choosing an
  // object for a single reference. A list of object references is neither. Rows point at the
  // type's own field records.
  for (const FieldInfo& field : owner.Type().fields)
    rows.push_back(
        {&field, ReadField(engine, owner, field), TypedAsText(field.type) || IsObjectRef(field.type.kind)});
  return rows;
}

std::vector<ComponentRows> ReadComponents(Engine& engine, GameObject& object) {
  std::vector<ComponentRows> rows;
  for (const auto& component : object.components()) {
    // The transform is left out here since ReadTransform and WriteTransform handle it. The rows
    // hold plain component pointers, good only while the object keeps those components.
    if (&component->Type() == &Transform::StaticType()) continue;
    rows.push_back({component.get(), ReadFields(engine, *component)});
  }
  return rows;
}

// The reverse of ReadField: a Vector3 holding 1, 0.5 and 0 gives [1.0,0.5,0.0]. For strings, lists
// and structs the JSON text is passed on as it stands, so an edit to those must be made in
// value.json.
std::string ValueJson(Engine& engine, const FieldInfo& field, const FieldValue& value) {
  switch (field.type.kind) {
    case FieldKind::Bool:
      return value.flag ? "true" : "false";
    case FieldKind::Int:
    case FieldKind::Byte:
      return std::to_string(value.number);
    case FieldKind::Float:
      return Number(value.numbers[0]).dump();
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Quaternion:
    case FieldKind::Color:
      return Numbers(value.numbers, NumberCount(field.type.kind)).dump();
    case FieldKind::LayerMask:
      return MaskJson(engine, value.mask).dump();
    case FieldKind::Enum:
      return Json(value.name).dump();
    case FieldKind::AssetRef:
      return value.name.empty() ? "null" : Json(value.name).dump();
    default:
      return value.json;
  }
}

std::string PrettyJson(const std::string& json) {
  // Parsing without exceptions yields a discarded value for malformed text, which is then returned
  // unchanged, so half-typed input is kept.
  const Json parsed = Json::parse(json, nullptr, false);
  return parsed.is_discarded() ? json : parsed.dump(1);
}

// A label for where an edit happens, such as "Chest (Gun)" for a component or the path for an
// asset. It goes along with each edit and opens the message for a name that isn't found.
std::string EditPlace(const Object& owner) {
  if (const auto* component = dynamic_cast<const Component*>(&owner))
    return component->gameObject().name() + " (" + owner.Type().name + ")";
  if (const auto* asset = dynamic_cast<const DataAsset*>(&owner)) return asset->assetPath();
  return owner.Type().name;
}

std::string WriteFieldJson(Engine& engine, Object& owner, const FieldInfo& field, const std::string& json) {
  return engine.assets().EditField(owner, field.name, json, EditPlace(owner));
}

std::string WriteField(Engine& engine, Object& owner, const FieldInfo& field, const FieldValue& value) {
  // The JSON of an object reference is merely a name, so it has to be resolved to an object first.
  if (IsObjectRef(field.type.kind)) return WriteReference(engine, owner, field, std::string_view(value.name));
  return WriteFieldJson(engine, owner, field, ValueJson(engine, field, value));
}

namespace {

// Null for an empty reference and for a target that is neither a game object nor a component, such
// as an asset.
GameObject* TargetObject(const Object* target) {
  if (!target) return nullptr;
  if (auto* object = dynamic_cast<const GameObject*>(target)) return const_cast<GameObject*>(object);
  if (auto* component = dynamic_cast<const Component*>(target)) return &component->gameObject();
  return nullptr;
}

void AddRows(GameObject& object, std::vector<SceneRow>& rows) {
  // Parents come before their children. The second value stays 0 at every depth, as WriteReference
  // uses only the name and the object of these rows.
  rows.push_back({&object, 0, object.name(), object.tag(), object.layer(), object.activeSelf()});
  for (Transform* child : object.transform().children()) AddRows(child->gameObject(), rows);
}

// What a reference may name: the live objects, then the templates (a field such as a bullet's
// template names a template's root).
std::vector<SceneRow> Referable(Engine& engine) {
  std::vector<SceneRow> rows = SceneRows(engine);
  for (SceneRow& row : TemplateRows(engine)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace

std::vector<GameObject*> ReferenceCandidates(Engine& engine, const FieldInfo& field) {
  std::vector<GameObject*> found;
  if (!IsObjectRef(field.type.kind)) return found;
  for (const SceneRow& row : Referable(engine)) {
    // A game object reference accepts every row; the component type is looked at only for
    // component references.
    const bool fits = field.type.kind == FieldKind::GameObjectRef ||
                      row.object->GetComponent(*field.type.refType) != nullptr;
    if (fits) found.push_back(row.object);
  }
  return found;
}

std::string WriteReference(Engine& engine, Object& owner, const FieldInfo& field, GameObject* target) {
  return engine.assets().EditReference(owner, field.name, target, EditPlace(owner));
}

std::string WriteReference(Engine& engine, Object& owner, const FieldInfo& field,
                           std::string_view objectName) {
  if (objectName.empty()) return WriteReference(engine, owner, field, static_cast<GameObject*>(nullptr));
  // Names repeat (every thug has a Chest): the one named already stays; else the nearest of that
  // name (below the owner's object, then below its parent, and so on up), then the first in the
  // running scenes, then in the templates.
  const Object* current = static_cast<const RefBase*>(field.address(&owner))->GetObject();
  // Without this, writing back an unchanged name could move the reference to another object that
  // shares it.
  if (GameObject* now = TargetObject(current); now && now->name() == objectName)
    return WriteReference(engine, owner, field, now);
  std::vector<SceneRow> rows;
  if (auto* component = dynamic_cast<Component*>(&owner))
    for (Transform* around = &component->gameObject().transform(); around; around = around->parent())
      AddRows(around->gameObject(), rows);
  for (SceneRow& row : Referable(engine)) rows.push_back(std::move(row));
  GameObject* named = nullptr;
  for (const SceneRow& row : rows)
    if (row.name == objectName) {
      // The first object of the name is kept as a fallback: if none carries the component, it
      // still goes to EditReference instead of being reported as not found.
      if (!named) named = row.object;
      // Of several with the name, the first that carries the wanted component.
      if (field.type.kind != FieldKind::ComponentRef || row.object->GetComponent(*field.type.refType)) {
        named = row.object;
        break;
      }
    }
  if (!named)
    return EditPlace(owner) + ": /" + field.name + ": no object named \"" + std::string(objectName) +
           "\" in the running scenes or the templates";
  return WriteReference(engine, owner, field, named);
}

std::string ObjectPath(const GameObject& object) {
  // Built from the object upwards, each parent put in front, as in "Thug/Hand/Gun". Siblings may
  // share a name, so a path need not be unique.
  std::string path = object.name();
  for (const Transform* up = object.transform().parent(); up; up = up->parent())
    path = up->gameObject().name() + "/" + path;
  return path;
}

TransformValue ReadTransform(const Transform& transform) {
  // All three parts are relative to the parent.
  return {transform.localPosition(), transform.localRotation().eulerAngles(), transform.localScale()};
}

void WriteTransform(Transform& transform, const TransformValue& value) {
  transform.SetLocalPosition(value.position);
  // Several sets of angles can describe one rotation, so reading back may show other angles than
  // were written.
  transform.SetLocalRotation(Quaternion::Euler(value.rotation));
  transform.SetLocalScale(value.scale);
}

}  // namespace kb::devtools
