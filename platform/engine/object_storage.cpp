#include "platform/engine/object_storage.h"

#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"

namespace kb::internal {

namespace {

struct Spare {
  void* block = nullptr;
  std::size_t bytes = 0;
  std::shared_ptr<ObjectLife> life;
};

struct SpareLists {
  std::vector<std::unique_ptr<Component>> components;
  std::vector<Transform*> children;
};

// One reserved copy: the storage of its objects and the lists of its GameObjects, in copy order.
struct SpareCopy {
  std::vector<Spare> blocks;
  std::vector<SpareLists> lists;
};

struct Reserved {
  std::mutex lock;  // components are added on the main thread; assets may load elsewhere
  std::unordered_map<const TypeInfo*, std::vector<Spare>> byType;
  // Per original, the reserved copies: each its objects' storage in the order a copy makes them.
  std::unordered_map<const void*, std::vector<SpareCopy>> copies;
  std::atomic<std::size_t> waiting{0};     // reservations by type
  std::atomic<std::size_t> copyBlocks{0};  // blocks of reserved copies
};

Reserved& TheReserved() {
  static Reserved* reserved = new Reserved;  // outlives every object, statics included
  return *reserved;
}

// The reservation on offer to the object being made on this thread, and what it took of it.
thread_local const TypeInfo* offeredType = nullptr;
thread_local Spare offered;
thread_local bool blockTaken = false;
thread_local const void* takenBlock = nullptr;

// The reserved copy on offer on this thread, and the next of its blocks to take.
thread_local bool offeringCopy = false;
thread_local SpareCopy copyOnOffer;
thread_local std::vector<Spare>& copySpares = copyOnOffer.blocks;
thread_local std::size_t copyNext = 0;
thread_local std::size_t copyListsNext = 0;
thread_local const void* copyTakenBlock = nullptr;

void FreeSpare(Spare& spare) {
  if (spare.block) ::operator delete(spare.block);
  spare = {};
}

}  // namespace

ObjectStorage::Offer::Offer(const TypeInfo& type) {
  Reserved& r = TheReserved();
  if (offeredType || r.waiting.load(std::memory_order_relaxed) == 0) return;
  const std::lock_guard hold(r.lock);
  auto found = r.byType.find(&type);
  if (found == r.byType.end() || found->second.empty()) return;
  offered = std::move(found->second.back());
  found->second.pop_back();
  r.waiting.fetch_sub(1, std::memory_order_relaxed);
  offeredType = &type;
  blockTaken = false;
}

ObjectStorage::Offer::~Offer() {
  if (!offeredType) return;
  if (blockTaken) {
    offered = {};  // the object has both, or its constructor failed and the block went with it
  } else {
    // Not taken (another type was made): it waits for the next one.
    Reserved& r = TheReserved();
    const std::lock_guard hold(r.lock);
    r.byType[offeredType].push_back(std::move(offered));
    r.waiting.fetch_add(1, std::memory_order_relaxed);
  }
  offeredType = nullptr;
  blockTaken = false;
  takenBlock = nullptr;
}

ObjectStorage::CopyOffer::CopyOffer(const void* original) {
  Reserved& r = TheReserved();
  if (offeringCopy || r.copyBlocks.load(std::memory_order_relaxed) == 0) return;
  const std::lock_guard hold(r.lock);
  auto found = r.copies.find(original);
  if (found == r.copies.end() || found->second.empty()) return;
  copyOnOffer = std::move(found->second.back());
  found->second.pop_back();
  r.copyBlocks.fetch_sub(copySpares.size(), std::memory_order_relaxed);
  copyNext = 0;
  copyListsNext = 0;
  offeringCopy = true;
  _offering = true;
}

ObjectStorage::CopyOffer::~CopyOffer() {
  if (!_offering) return;
  // What the copy did not take (its original changed since) goes back to the system.
  for (Spare& spare : copySpares) FreeSpare(spare);
  copySpares.clear();
  copyOnOffer.lists.clear();
  offeringCopy = false;
  copyTakenBlock = nullptr;
}

void* ObjectStorage::Take(std::size_t bytes) {
  if (offeredType && !blockTaken && offered.block && bytes <= offered.bytes) {
    blockTaken = true;
    void* block = offered.block;
    takenBlock = block;
    offered.block = nullptr;
    return block;
  }
  if (offeringCopy && copyNext < copySpares.size()) {
    Spare& next = copySpares[copyNext];
    if (bytes <= next.bytes) {
      void* block = next.block;
      next.block = nullptr;
      copyTakenBlock = block;
      ++copyNext;
      return block;
    }
    copyNext = copySpares.size();  // out of step with the copy: the rest comes from the heap
  }
  return ::operator new(bytes);
}

void ObjectStorage::Give(void* block) noexcept {
  ::operator delete(block);
}

std::shared_ptr<ObjectLife> ObjectStorage::TakeLife(const void* block) {
  if (offeredType && blockTaken && offered.life && block == takenBlock) return std::move(offered.life);
  if (offeringCopy && copyNext > 0 && block == copyTakenBlock && copySpares[copyNext - 1].life) {
    copyTakenBlock = nullptr;
    return std::move(copySpares[copyNext - 1].life);
  }
  return std::make_shared<ObjectLife>();
}

void ObjectStorage::Reserve(const TypeInfo& type, std::size_t bytes, std::size_t count) {
  if (count == 0) return;
  Reserved& r = TheReserved();
  const std::lock_guard hold(r.lock);
  std::vector<Spare>& spares = r.byType[&type];
  spares.reserve(spares.size() + count);
  for (std::size_t i = 0; i < count; ++i)
    spares.push_back({::operator new(bytes), bytes, std::make_shared<ObjectLife>()});
  r.waiting.fetch_add(count, std::memory_order_relaxed);
}

void ObjectStorage::ReserveCopies(const void* original, const std::vector<std::size_t>& sizes,
                                  const std::vector<ObjectRoom>& rooms, std::size_t count) {
  if (count == 0 || sizes.empty()) return;
  Reserved& r = TheReserved();
  const std::lock_guard hold(r.lock);
  std::vector<SpareCopy>& copies = r.copies[original];
  for (std::size_t i = 0; i < count; ++i) {
    SpareCopy& copy = copies.emplace_back();
    copy.blocks.reserve(sizes.size());
    for (std::size_t bytes : sizes)
      copy.blocks.push_back({::operator new(bytes), bytes, std::make_shared<ObjectLife>()});
    copy.lists.resize(rooms.size());
    for (std::size_t o = 0; o < rooms.size(); ++o) {
      copy.lists[o].components.reserve(rooms[o].components);
      copy.lists[o].children.reserve(rooms[o].children);
    }
  }
  r.copyBlocks.fetch_add(count * sizes.size(), std::memory_order_relaxed);
}

void ObjectStorage::TakeLists(std::vector<std::unique_ptr<Component>>& components,
                              std::vector<Transform*>& children) {
  if (!offeringCopy || copyListsNext >= copyOnOffer.lists.size()) return;
  SpareLists& lists = copyOnOffer.lists[copyListsNext++];
  if (components.empty()) components.swap(lists.components);
  if (children.empty()) children.swap(lists.children);
}

bool ObjectStorage::copyOffered() {
  return offeringCopy;
}

void ObjectStorage::ReleaseUnused() {
  Reserved& r = TheReserved();
  const std::lock_guard hold(r.lock);
  for (auto& [type, spares] : r.byType) {
    for (Spare& spare : spares) FreeSpare(spare);
    spares.clear();
  }
  for (auto& [original, copies] : r.copies)
    for (SpareCopy& copy : copies)
      for (Spare& spare : copy.blocks) FreeSpare(spare);
  r.copies.clear();
  r.waiting.store(0, std::memory_order_relaxed);
  r.copyBlocks.store(0, std::memory_order_relaxed);
}

std::size_t ObjectStorage::unused() {
  const Reserved& r = TheReserved();
  return r.waiting.load(std::memory_order_relaxed) + r.copyBlocks.load(std::memory_order_relaxed);
}

}  // namespace kb::internal
