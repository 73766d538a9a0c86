// Storage set aside ahead of play for what play will create.
#include "platform/engine/core.h"
#include "platform/engine/object_storage.h"
#include "platform/graphics/looks.h"
#include "platform/memory.h"

namespace kb {

void Memory::ReserveComponents(const TypeInfo& type, size_t bytes, size_t count) {
  internal::ObjectStorage::Reserve(type, bytes, count);
}

namespace {

// The bytes of each object a copy of `object` makes, in the order the copy makes them: the
// object, its Transform and its other components, then its children, each the same way.
// And what each GameObject's lists hold, in the same order.
void AddCopySizes(const GameObject& object, std::vector<size_t>& sizes,
                  std::vector<internal::ObjectStorage::ObjectRoom>& rooms) {
  sizes.push_back(sizeof(GameObject));
  sizes.push_back(sizeof(Transform));
  for (const auto& c : object.components())
    if (c.get() != &object.transform()) sizes.push_back(c->Type().size);
  rooms.push_back({object.components().size(), object.transform().children().size()});
  for (const Transform* child : object.transform().children())
    AddCopySizes(child->gameObject(), sizes, rooms);
}

size_t RenderersIn(const GameObject& object) {
  size_t n = 0;
  for (const auto& c : object.components())
    if (&c->Type() == &MeshRenderer::StaticType()) ++n;
  for (const Transform* child : object.transform().children()) n += RenderersIn(child->gameObject());
  return n;
}

}  // namespace

void Memory::ReserveCopies(const GameObject& original, size_t count) {
  std::vector<size_t> sizes;
  std::vector<internal::ObjectStorage::ObjectRoom> rooms;
  AddCopySizes(original, sizes, rooms);
  internal::ObjectStorage::ReserveCopies(&original, sizes, rooms, count);
  internal::Core::ReserveObjectEntries(count * rooms.size());
  // Each renderer of a copy starts with a list of one material: room for those lists too.
  MeshRenderer::SetAsideMaterialLists(count * RenderersIn(original));
}

void Memory::ReserveComponentSlots(GameObject& object, size_t more) {
  internal::Core::ReserveComponentSlots(object, more);
}

void Memory::ReserveChildSlots(Transform& parent, size_t more) {
  internal::Core::ReserveChildSlots(parent, more);
}

}  // namespace kb
