#pragma once
// The inspector's model of the selected object: its transform and each component's fields as
// the component's schema declares them, read into plain values for the widgets and written back
// through the loader's own reader and check, so an edit the loader would refuse in a file is
// refused here with the same line and changes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/schema.h"

namespace kb {
class Component;
class Engine;
class GameObject;
class Transform;
}  // namespace kb

namespace kb::devtools {

// One field's value in the form its widget edits.
struct FieldValue {
  bool flag = false;      // Bool
  int number = 0;         // Int, Byte
  float numbers[4] = {};  // Float [0]; Vector2, Vector3, Color; Quaternion as Euler degrees
  uint32_t mask = 0;      // LayerMask
  // Enum: the value's name; object and component references: the object's name ("" for none);
  // asset references: the asset's path ("" for none); event lists: how many bindings.
  std::string name;
  // The value as a file gives it (strings, structs and lists are edited as this text).
  std::string json;
};

struct FieldRow {
  const FieldInfo* field = nullptr;
  FieldValue value;
  bool editable = true;  // false for event lists and values holding them or references
};

struct ComponentRows {
  Component* component = nullptr;
  std::vector<FieldRow> fields;
};

// The widgets' numbers for the components of `object` (the transform apart: it has no schema
// fields; see ReadTransform).
std::vector<ComponentRows> ReadComponents(Engine& engine, GameObject& object);
// Those of one component or data asset.
std::vector<FieldRow> ReadFields(Engine& engine, Object& owner);
FieldValue ReadField(Engine& engine, const Object& owner, const FieldInfo& field);
// How many of FieldValue::numbers the kind uses (0 for kinds without numbers).
int NumberCount(FieldKind kind);
// The value as a file would give it, for the kinds edited as numbers, names or masks.
std::string ValueJson(Engine& engine, const FieldInfo& field, const FieldValue& value);

// The same JSON spread over lines, one entry of a list or record to a line (for reading long
// values); text that is not JSON comes back as it is.
std::string PrettyJson(const std::string& json);

// Where an edit's message places it, as a file's name places a load's: "Gun (GunController)"
// for a component, the file for a data asset ("data/levels_data.json").
std::string EditPlace(const Object& owner);

// Each returns "" when the game now has the value, else the refusal (nothing changed).
std::string WriteField(Engine& engine, Object& owner, const FieldInfo& field, const FieldValue& value);
std::string WriteFieldJson(Engine& engine, Object& owner, const FieldInfo& field, const std::string& json);
// By the object's name ("" for none): the object named already, else the nearest of that name
// that qualifies (below the owner's object, then below each parent up), then the first in the
// running scenes, then in the templates.
std::string WriteReference(Engine& engine, Object& owner, const FieldInfo& field,
                           std::string_view objectName);
std::string WriteReference(Engine& engine, Object& owner, const FieldInfo& field, GameObject* target);

// The objects a reference field may name (for a component reference, those carrying one of its
// type): the live ones in tree order, then the templates'.
std::vector<GameObject*> ReferenceCandidates(Engine& engine, const FieldInfo& field);

// "ThugSimple/Skins/SkinA/Pelvis": the names from the root down, to tell repeated names apart.
std::string ObjectPath(const GameObject& object);

// The transform as the loader reads it: local position, rotation as Euler degrees, scale.
struct TransformValue {
  Vector3 position;
  Vector3 rotation;
  Vector3 scale{1, 1, 1};
};
TransformValue ReadTransform(const Transform& transform);
void WriteTransform(Transform& transform, const TransformValue& value);

}  // namespace kb::devtools
