#include "platform/engine/schema.h"

#include <deque>
#include <optional>

#include "platform/engine/log.h"

namespace kb {

namespace {

// Function-local, so types registering from static initialisers in any order find it built.
std::map<std::string, TypeInfo*, std::less<>>& Registry() {
  static std::map<std::string, TypeInfo*, std::less<>> types;
  return types;
}

const char* KindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a number";
    case ArgKind::String:
      return "a text";
    case ArgKind::Object:
      return "an object";
  }
  return "an unknown";
}

// The argument in the form the operation takes, or nothing when it does not fit.
std::optional<OperationArg> Convert(ArgKind kind, const OperationArg& arg) {
  switch (kind) {
    case ArgKind::None:
      return OperationArg{};
    case ArgKind::Bool:
      if (std::holds_alternative<bool>(arg)) return arg;
      break;
    case ArgKind::Int:
      if (std::holds_alternative<int>(arg)) return arg;
      break;
    case ArgKind::Float:
      if (std::holds_alternative<float>(arg)) return arg;
      if (auto* i = std::get_if<int>(&arg)) return OperationArg{static_cast<float>(*i)};
      break;
    case ArgKind::String:
      if (std::holds_alternative<std::string>(arg)) return arg;
      break;
    case ArgKind::Object:
      if (std::holds_alternative<RefBase>(arg)) return arg;
      if (std::holds_alternative<std::monostate>(arg)) return OperationArg{RefBase{}};
      break;
  }
  return std::nullopt;
}

}  // namespace

const std::string* EnumInfo::NameOf(int value) const {
  for (auto& [valueName, v] : values)
    if (v == value) return &valueName;
  return nullptr;
}

const int* EnumInfo::ValueOf(std::string_view wanted) const {
  for (auto& [valueName, v] : values)
    if (valueName == wanted) return &v;
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->operations.find(operationName);
    if (it != t->operations.end()) return &it->second;
  }
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const TypeInfo* TypeInfo::Find(std::string_view typeName) {
  auto& types = Registry();
  auto it = types.find(typeName);
  return it == types.end() ? nullptr : it->second;
}

void TypeInfo::Register(TypeInfo* type) {
  auto [it, added] = Registry().emplace(type->name, type);
  if (!added && it->second != type) Fail("two types are registered under the name " + type->name);
}

bool CallOperation(Object& target, const OperationInfo& operation, const OperationArg& arg) {
  std::optional<OperationArg> converted = Convert(operation.arg, arg);
  // Taken before the call, which may destroy the target; the message is built only on failure,
  // so a repeating call allocates nothing.
  const TypeInfo& type = target.Type();
  if (!converted) {
    Log::Error(type.name + "." + operation.name + ": expected " + KindName(operation.arg) + " argument");
    return false;
  }
  try {
    operation.call(target, *converted);
  } catch (...) {
    Log::Error(type.name + "." + operation.name + ": " + CurrentExceptionText());
    return false;
  }
  return true;
}

namespace {

// The copies an invoke calls from, kept for each depth of invokes inside listeners: an event
// raised again and again allocates nothing for them once warm.
// Room for a few from the start, so even the first event of play with several takes none.
struct InvokeCopies {
  static constexpr size_t kRoom = 8;
  InvokeCopies() {
    bindings.reserve(kRoom);
    listeners.reserve(kRoom);
  }
  std::vector<EventBinding> bindings;
  std::vector<std::function<void()>> listeners;
};

class CopiesInUse {
 public:
  CopiesInUse() : _copies(Taken()) {}
  ~CopiesInUse() {
    // What the copies point at is let go; their room is kept.
    for (EventBinding& b : _copies.bindings) {
      b.target.Reset();
      b.argument = {};
    }
    _copies.listeners.clear();
    --Depth();
  }
  CopiesInUse(const CopiesInUse&) = delete;
  CopiesInUse& operator=(const CopiesInUse&) = delete;
  InvokeCopies& operator*() { return _copies; }

 private:
  static size_t& Depth() {
    static thread_local size_t depth = 0;
    return depth;
  }
  static InvokeCopies& Taken() {
    static thread_local std::deque<InvokeCopies> kept;  // a deque: a deeper invoke moves none
    if (Depth() == kept.size()) kept.emplace_back();
    return kept[Depth()++];
  }
  InvokeCopies& _copies;
};

}  // namespace

void EventList::Invoke() const {
  // Copies: a listener may change or destroy the list it was called from.
  CopiesInUse copies;
  std::vector<EventBinding>& toCall = (*copies).bindings;
  std::vector<std::function<void()>>& toRun = (*copies).listeners;
  toCall = bindings;
  toRun = listeners;
  for (const EventBinding& b : toCall) {
    Object* target = b.target.GetObject();
    if (!target) continue;
    const OperationInfo* op = target->Type().FindOperation(b.operation);
    if (!op) {
      Log::Error("event: " + target->Type().name + " has no operation \"" + b.operation + "\"");
      continue;
    }
    CallOperation(*target, *op, b.argument);
  }
  for (auto& fn : toRun)
    if (fn) fn();
}

}  // namespace kb
