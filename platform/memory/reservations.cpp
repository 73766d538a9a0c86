// Storage set aside ahead of play for what play will create.
#include "platform/engine/core.h"
#include "platform/engine/object_storage.h"
#include "platform/memory.h"

namespace kb {

void Memory::ReserveComponents(const TypeInfo& type, size_t bytes, size_t count) {
  internal::ObjectStorage::Reserve(type, bytes, count);
}

void Memory::ReserveComponentSlots(GameObject& object, size_t more) {
  internal::Core::ReserveComponentSlots(object, more);
}

void Memory::ReserveChildSlots(Transform& parent, size_t more) {
  internal::Core::ReserveChildSlots(parent, more);
}

}  // namespace kb
