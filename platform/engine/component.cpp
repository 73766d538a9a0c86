/*
 * Registers the root types of the schema and implements what every component offers: enabling,
 * scheduled calls, routines and calls by name. Work on the engine's lists is handed to Core, while
 * this code resolves operation names first. Names are resolved when a call is scheduled, so a
 * wrong one is reported there and not when the delay has run out.
 */
#include "platform/engine/component.h"

#include "platform/engine/core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"

namespace kb {

using internal::Core;

namespace {

// A type registered by hand: the roots of the schema tree have no base to name.
const TypeInfo& RootType(TypeInfo& info, const char* name, bool isAsset) {
  // The empty name marks the first call, so repeated StaticType calls register the type once. The
  // registry gets a pointer, which stays valid because each `info` passed in is a function-level
  // static.
  if (info.name.empty()) {
    info.name = name;
    info.isAsset = isAsset;
    TypeInfo::Register(&info);
  }
  return info;
}

}  // namespace

const TypeInfo& Component::StaticType() {
  static TypeInfo info;
  return RootType(info, "Component", false);
}

const TypeInfo& DataAsset::StaticType() {
  static TypeInfo info;
  return RootType(info, "DataAsset", true);
}

const TypeInfo& GameObject::StaticType() {
  static TypeInfo info;
  return RootType(info, "GameObject", false);
}

// These references exist for their initialisers, which register the root types during static
// initialisation, before anyone asks for them.
[[maybe_unused]] static const TypeInfo& kbRegisteredComponent = Component::StaticType();
[[maybe_unused]] static const TypeInfo& kbRegisteredDataAsset = DataAsset::StaticType();
[[maybe_unused]] static const TypeInfo& kbRegisteredGameObject = GameObject::StaticType();

Component::Component() = default;

// Normally the engine has taken the component off its lists before deleting it; this covers a
// component deleted any other way, so no list keeps a dangling pointer.
Component::~Component() {
  // A slot of -1 and zero counts mean that no list holds the component; without a current engine
  // there are no lists to clean.
  if (Engine::CurrentOrNull() && (_slot != static_cast<size_t>(-1) || _routineCount || _scheduledCount))
    Core::ReleaseComponent(*this);
}

Transform& Component::transform() const {
  return _gameObject->transform();
}

const std::string& Component::name() const {
  return _gameObject->name();
}

void Component::SetEnabled(bool enabled) {
  // Setting the same value again ends here, so SyncEnabled hears only of real changes.
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (this != &_gameObject->transform()) Core::SyncEnabled(*this);
}

bool Component::isActiveAndEnabled() const {
  return _enabled && _gameObject->activeInHierarchy();
}

bool Component::CompareTag(std::string_view tag) const {
  return _gameObject->CompareTag(tag);
}

// ---- scheduled calls ----

namespace {

// A scheduled call has no argument to pass on, so only operations without one qualify. Either
// refusal logs an error and returns null, on which the callers schedule nothing.
const OperationInfo* CallableByName(const Component& c, std::string_view operation, const char* what) {
  const OperationInfo* op = c.Type().FindOperation(operation);
  if (!op) {
    Log::Error(std::string(what) + ": " + c.Type().name + " has no operation \"" + std::string(operation) +
               "\"");
    return nullptr;
  }
  if (op->arg != ArgKind::None) {
    Log::Error(std::string(what) + ": " + c.Type().name + "." + op->name + " takes an argument");
    return nullptr;
  }
  return op;
}

}  // namespace

// The name is copied into a string because the call outlasts this function, and the text behind
// the view may not.
void Component::Invoke(std::string_view operation, float delaySeconds) {
  if (const OperationInfo* op = CallableByName(*this, operation, "Invoke"))
    Core::Schedule(*this, std::string(operation), delaySeconds, 0.0f, op, nullptr);
}

void Component::InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
  if (const OperationInfo* op = CallableByName(*this, operation, "InvokeRepeating"))
    Core::Schedule(*this, std::string(operation), delaySeconds, repeatSeconds, op, nullptr);
}

void Component::Invoke(std::string name, float delaySeconds, std::function<void()> fn) {
  Core::Schedule(*this, std::move(name), delaySeconds, 0.0f, nullptr, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delaySeconds, float repeatSeconds,
                                std::function<void()> fn) {
  Core::Schedule(*this, std::move(name), delaySeconds, repeatSeconds, nullptr, std::move(fn));
}

// The flag separates one name from all: here the name counts, while the overload without one
// passes an empty name and true. IsInvoking follows the same pattern.
void Component::CancelInvoke(std::string_view name) {
  Core::CancelCalls(*this, name, false);
}
void Component::CancelInvoke() {
  Core::CancelCalls(*this, {}, true);
}
bool Component::IsInvoking(std::string_view name) const {
  return Core::HasCalls(*this, name, false);
}
bool Component::IsInvoking() const {
  return Core::HasCalls(*this, {}, true);
}

// ---- routines ----

RoutineId Component::StartCoroutine(Routine routine) {
  // The routine is moved in, so the component's side owns it from here; the returned id is what
  // StopCoroutine takes to end this one alone.
  return Core::StartRoutine(*this, std::move(routine));
}
void Component::StopCoroutine(RoutineId id) {
  Core::StopRoutine(*this, id);
}
void Component::StopAllCoroutines() {
  Core::StopRoutines(*this);
}

// Runs the operation at once instead of scheduling it, and unlike Invoke it accepts operations
// that take an argument. The result of a call that was found is whatever CallOperation reports.
bool Component::SendMessage(std::string_view operation, const OperationArg& arg) {
  const OperationInfo* op = Type().FindOperation(operation);
  if (!op) {
    Log::Error("SendMessage: " + Type().name + " has no operation \"" + std::string(operation) + "\"");
    return false;
  }
  return CallOperation(*this, *op, arg);
}

}  // namespace kb
