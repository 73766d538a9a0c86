#pragma once
// One schema per authored type: the fields the loader reads (name -> member, with type) and
// the public operations that event lists and scheduled calls reach by name.
// The loader, its error messages and the template copier all work from this one description.
//
//   // in the header, inside the class:
//   KB_COMPONENT(GameManager)
//   // in the source file:
//   KB_REGISTER(GameManager, s) {
//     s.Field("heightToUnfollowCamTarget", &GameManager::heightToUnfollowCamTarget);
//     s.Operation("StartGameplay", &GameManager::StartGameplay);
//   }
//
// Enumerations: declare `const kb::EnumInfo& DescribeEnum(MyEnum)` next to the enum (found by
// argument-dependent lookup) and define it with KB_ENUM. Plain value records (structs) do the
// same with `const kb::StructInfo& DescribeStruct(const MyStruct*)` and KB_STRUCT.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace kb {

class Component;
class DataAsset;
struct FieldType;
struct StructInfo;

enum class FieldKind {
  Bool,
  Int,
  Byte,  // unsigned 8-bit, authored as an integer 0..255
  Float,
  String,
  Vector2,
  Vector3,
  Quaternion,     // authored as Euler degrees [x, y, z]
  Color,          // [r, g, b] or [r, g, b, a], 0..1
  LayerMask,      // list of layer numbers or layer names
  Enum,           // by name
  Struct,         // JSON object with the struct's fields
  List,           // JSON array of the element type
  GameObjectRef,  // local id (integer), template path (string) or null
  ComponentRef,   // id of a component, or of an object carrying one; template path; null
  AssetRef,       // path of a data-asset file under assets/, or null
  EventList,      // list of {"target": id, "operation": name[, "argument": value]}
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::string* NameOf(int value) const;
  const int* ValueOf(std::string_view name) const;
};

// Type-erased access to a std::vector<Element>.
struct ListOps {
  size_t (*size)(const void* list) = nullptr;
  void (*resize)(void* list, size_t n) = nullptr;
  void* (*at)(void* list, size_t i) = nullptr;
};

struct FieldType {
  FieldKind kind = FieldKind::Int;
  const EnumInfo* enumInfo = nullptr;        // Enum
  const StructInfo* structInfo = nullptr;    // Struct
  const TypeInfo* refType = nullptr;         // ComponentRef / AssetRef: the target type
  std::shared_ptr<const FieldType> element;  // List
  ListOps list;                              // List
  size_t mostElements = 0;                   // List: more fail the load; 0 is no bound
};

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<void*(void* owner)> address;
  // Copies the value from one owner to another of the same type (plain assignment).
  std::function<void(const void* from, void* to)> copy;
};

struct StructInfo {
  std::string name;
  std::vector<FieldInfo> fields;
};

// Argument of an operation bound in authored data or called by name.
using OperationArg = std::variant<std::monostate, bool, int, float, std::string, RefBase>;

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Object& self, const OperationArg& arg)> call;
};

// The per-frame hooks a component type has code for (the frame walks pass over the others).
enum FrameHook : uint8_t {
  kFixedUpdateHook = 1,
  kUpdateHook = 2,
  kLateUpdateHook = 4,
  kAllFrameHooks = 7,
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  bool isAsset = false;  // a data asset (file of its own) rather than a component
  uint8_t frameHooks = kAllFrameHooks;
  size_t size = 0;  // bytes of one object of the type
  std::function<std::unique_ptr<Object>()> create;
  std::vector<FieldInfo> fields;  // base fields first
  std::map<std::string, OperationInfo, std::less<>> operations;
  // What is wrong with a component as its file gives it, or "" (run once its object's other
  // components are read): a load fails with that message at the component's place.
  std::function<std::string(const Object& component)> check;

  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;  // searches bases
  bool IsA(const TypeInfo& other) const;

  // All registered types, by name.
  static const TypeInfo* Find(std::string_view typeName);
  static void Register(TypeInfo* type);
};

// Calls a named operation with an argument converted to the kind it takes (an int authored for a
// float operation, a float for an int one). A missing argument for an operation that needs one,
// or one of the wrong kind, is an engine error and no call: false.
bool CallOperation(Object& target, const OperationInfo& operation, const OperationArg& arg);

// ---- event lists ----------------------------------------------------------------------

struct EventBinding {
  Ref<Object> target;  // a component (or data asset)
  std::string operation;
  OperationArg argument;
};

// Authored listeners: each entry calls a named operation of its target, with its one
// authored argument. Entries whose target is gone are skipped.
class EventList {
 public:
  std::vector<EventBinding> bindings;
  // Code may add listeners too; they run after the authored ones.
  std::vector<std::function<void()>> listeners;
  void Invoke() const;
  void AddListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
};

// ---- field type deduction --------------------------------------------------------------

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class M>
FieldType FieldTypeOf();

template <class E>
ListOps MakeListOps() {
  using V = std::vector<E>;
  ListOps ops;
  ops.size = [](const void* l) { return static_cast<const V*>(l)->size(); };
  ops.resize = [](void* l, size_t n) { static_cast<V*>(l)->resize(n); };
  ops.at = [](void* l, size_t i) -> void* { return &(*static_cast<V*>(l))[i]; };
  return ops;
}

template <class M>
FieldType FieldTypeOf() {
  FieldType t;
  if constexpr (std::is_same_v<M, bool>) {
    t.kind = FieldKind::Bool;
  } else if constexpr (std::is_same_v<M, int>) {
    t.kind = FieldKind::Int;
  } else if constexpr (std::is_same_v<M, uint8_t>) {
    t.kind = FieldKind::Byte;
  } else if constexpr (std::is_same_v<M, float>) {
    t.kind = FieldKind::Float;
  } else if constexpr (std::is_same_v<M, std::string>) {
    t.kind = FieldKind::String;
  } else if constexpr (std::is_same_v<M, Vector2>) {
    t.kind = FieldKind::Vector2;
  } else if constexpr (std::is_same_v<M, Vector3>) {
    t.kind = FieldKind::Vector3;
  } else if constexpr (std::is_same_v<M, Quaternion>) {
    t.kind = FieldKind::Quaternion;
  } else if constexpr (std::is_same_v<M, Color>) {
    t.kind = FieldKind::Color;
  } else if constexpr (std::is_same_v<M, LayerMask>) {
    t.kind = FieldKind::LayerMask;
  } else if constexpr (std::is_enum_v<M>) {
    static_assert(sizeof(M) == sizeof(int), "authored enumerations are 32-bit");
    t.kind = FieldKind::Enum;
    t.enumInfo = &DescribeEnum(M{});
  } else if constexpr (std::is_same_v<M, EventList>) {
    t.kind = FieldKind::EventList;
  } else if constexpr (IsStdVector<M>::value) {
    t.kind = FieldKind::List;
    t.element = std::make_shared<FieldType>(FieldTypeOf<typename M::value_type>());
    t.list = MakeListOps<typename M::value_type>();
  } else if constexpr (IsRef<M>::value) {
    using Target = typename IsRef<M>::Target;
    if constexpr (std::is_same_v<Target, GameObject>) {
      t.kind = FieldKind::GameObjectRef;
    } else if constexpr (std::is_base_of_v<DataAsset, Target>) {
      t.kind = FieldKind::AssetRef;
      t.refType = &Target::StaticType();
    } else {
      t.kind = FieldKind::ComponentRef;
      t.refType = &Target::StaticType();
    }
  } else {
    t.kind = FieldKind::Struct;
    t.structInfo = &DescribeStruct(static_cast<const M*>(nullptr));
  }
  return t;
}

template <class Owner, class M>
FieldInfo MakeField(std::string name, M Owner::*member) {
  FieldInfo f;
  f.name = std::move(name);
  f.type = FieldTypeOf<M>();
  f.address = [member](void* owner) -> void* { return &(static_cast<Owner*>(owner)->*member); };
  f.copy = [member](const void* from, void* to) {
    static_cast<Owner*>(to)->*member = static_cast<const Owner*>(from)->*member;
  };
  return f;
}

template <class T>
struct ArgKindOf;
template <>
struct ArgKindOf<bool> {
  static constexpr ArgKind value = ArgKind::Bool;
};
template <>
struct ArgKindOf<int> {
  static constexpr ArgKind value = ArgKind::Int;
};
template <>
struct ArgKindOf<float> {
  static constexpr ArgKind value = ArgKind::Float;
};
template <>
struct ArgKindOf<std::string> {
  static constexpr ArgKind value = ArgKind::String;
};

// Builder handed to a type's registration function.
template <class T>
class Schema {
 public:
  explicit Schema(TypeInfo& info) : _info(info) {}

  template <class M>
  Schema& Field(std::string name, M T::*member) {
    _info.fields.push_back(MakeField(std::move(name), member));
    return *this;
  }

  // Operation with no argument.
  Schema& Operation(std::string name, void (T::*fn)()) {
    OperationInfo op{name, ArgKind::None,
                     [fn](Object& self, const OperationArg&) { (static_cast<T&>(self).*fn)(); }};
    _info.operations[std::move(name)] = std::move(op);
    return *this;
  }

  // Operation with one plain argument (bool, int, float or text).
  template <class A>
  Schema& Operation(std::string name, void (T::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    OperationInfo op{name, ArgKindOf<Plain>::value, [fn](Object& self, const OperationArg& arg) {
                       (static_cast<T&>(self).*fn)(std::get<Plain>(arg));
                     }};
    _info.operations[std::move(name)] = std::move(op);
    return *this;
  }

  // Operation taking an object (component, game object or data asset), authored as a reference.
  // A missing or destroyed reference arrives as nullptr.
  template <class A>
  requires std::is_base_of_v<Object, A> Schema& Operation(std::string name, void (T::*fn)(A*)) {
    OperationInfo op{name, ArgKind::Object, [fn](Object& self, const OperationArg& arg) {
                       const RefBase* ref = std::get_if<RefBase>(&arg);
                       (static_cast<T&>(self).*fn)(ref ? dynamic_cast<A*>(ref->GetObject()) : nullptr);
                     }};
    _info.operations[std::move(name)] = std::move(op);
    return *this;
  }

  // A rule the loader applies to each loaded component of this type (see TypeInfo::check).
  Schema& Check(std::function<std::string(const T&)> fn) {
    _info.check = [fn = std::move(fn)](const Object& self) { return fn(static_cast<const T&>(self)); };
    return *this;
  }

  // Anything else callable by name (a property setter, a lambda over the object).
  Schema& Operation(std::string name, std::function<void(T&)> fn) {
    OperationInfo op{name, ArgKind::None,
                     [fn = std::move(fn)](Object& self, const OperationArg&) { fn(static_cast<T&>(self)); }};
    _info.operations[std::move(name)] = std::move(op);
    return *this;
  }

 private:
  TypeInfo& _info;
};

// Builder for plain value records.
template <class S>
class StructSchema {
 public:
  explicit StructSchema(StructInfo& info) : _info(info) {}
  template <class M>
  StructSchema& Field(std::string name, M S::*member) {
    _info.fields.push_back(MakeField(std::move(name), member));
    return *this;
  }
  // A list of at most `most` elements: a file giving more fails to load before any is read.
  template <class E>
  StructSchema& Field(std::string name, std::vector<E> S::*member, size_t most) {
    _info.fields.push_back(MakeField(std::move(name), member));
    _info.fields.back().type.mostElements = most;
    return *this;
  }

 private:
  StructInfo& _info;
};

namespace detail {
// Fills a type's description once. `info` already has its final address when `describe` runs,
// so schemas that name each other (a Ref<B> field in A and a Ref<A> field in B) resolve
// without re-entering a static initialiser.
// Which of the per-frame hooks a class declares somewhere below Component: one it does not
// declare is Component's own, which does nothing.
template <class FixedUpdate, class Update, class LateUpdate>
constexpr uint8_t FrameHooksOf(FixedUpdate, Update, LateUpdate) {
  using Plain = void (Component::*)();
  return static_cast<uint8_t>((std::is_same_v<FixedUpdate, Plain> ? 0 : kFixedUpdateHook) |
                              (std::is_same_v<Update, Plain> ? 0 : kUpdateHook) |
                              (std::is_same_v<LateUpdate, Plain> ? 0 : kLateUpdateHook));
}

template <class T>
struct TypeRegistrar {
  static void Describe(TypeInfo& info, const char* name, const TypeInfo* base, void (*describe)(Schema<T>&)) {
    info.name = name;
    info.base = base;
    info.isAsset = std::is_base_of_v<DataAsset, T>;
    info.size = sizeof(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.create = [] { return std::unique_ptr<Object>(new T()); };
    if constexpr (std::is_base_of_v<Component, T>) info.frameHooks = T::template KbFrameHooks<T>();
    if (base) info.fields = base->fields;
    Schema<T> schema(info);
    describe(schema);
    TypeInfo::Register(&info);
  }
};
}  // namespace detail

}  // namespace kb

// Inside a component or data-asset class: its type description.
#define KB_COMPONENT(Class)                                                                  \
 public:                                                                                     \
  using KbRegisteredClass = Class;                                                           \
  static const ::kb::TypeInfo& StaticType();                                                 \
  const ::kb::TypeInfo& Type() const override {                                              \
    return StaticType();                                                                     \
  }                                                                                          \
  template <class Self>                                                                      \
  static constexpr uint8_t KbFrameHooks() {                                                  \
    return ::kb::detail::FrameHooksOf(&Self::FixedUpdate, &Self::Update, &Self::LateUpdate); \
  }                                                                                          \
                                                                                             \
 private:

// In the class's source file, followed by the body that fills the schema `s`.
// Base is the registered base class (kb::Component, kb::DataAsset or a game class).
#define KB_REGISTER_AS(Class, Base, s)                                                                      \
  static void kbDescribe_##Class(::kb::Schema<Class>& s);                                                   \
  const ::kb::TypeInfo& Class::StaticType() {                                                               \
    static ::kb::TypeInfo info;                                                                             \
    static bool described = false;                                                                          \
    if (!described) {                                                                                       \
      described = true;                                                                                     \
      ::kb::detail::TypeRegistrar<Class>::Describe(info, #Class, &Base::StaticType(), &kbDescribe_##Class); \
    }                                                                                                       \
    return info;                                                                                            \
  }                                                                                                         \
  [[maybe_unused]] static const ::kb::TypeInfo& kbRegistered_##Class = Class::StaticType();                 \
  static void kbDescribe_##Class([[maybe_unused]] ::kb::Schema<Class>& s)

#define KB_REGISTER(Class, s) KB_REGISTER_AS(Class, ::kb::Component, s)

// Enumeration table: KB_ENUM(BlockType, {"Starting", 0}, {"Ending", 20})
#define KB_ENUM(Enum, ...)                                  \
  const ::kb::EnumInfo& DescribeEnum(Enum) {                \
    static const ::kb::EnumInfo info{#Enum, {__VA_ARGS__}}; \
    return info;                                            \
  }

// Value record: KB_STRUCT(Level, s) { s.Field("levelNumber", &Level::levelNumber); }
#define KB_STRUCT(Struct, s)                                            \
  static void kbDescribeStruct_##Struct(::kb::StructSchema<Struct>& s); \
  const ::kb::StructInfo& DescribeStruct(const Struct*) {               \
    static const ::kb::StructInfo info = [] {                           \
      ::kb::StructInfo i;                                               \
      i.name = #Struct;                                                 \
      ::kb::StructSchema<Struct> schema(i);                             \
      kbDescribeStruct_##Struct(schema);                                \
      return i;                                                         \
    }();                                                                \
    return info;                                                        \
  }                                                                     \
  static void kbDescribeStruct_##Struct([[maybe_unused]] ::kb::StructSchema<Struct>& s)
