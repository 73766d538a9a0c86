#pragma once
// Storage set aside ahead of play for components that play will add, by type, so adding them
// then takes no trip to the heap (see Memory::ReserveComponents). A reservation is a block for
// the component and its life record. Storage always goes back to the system when an object goes:
// only reservations are ever kept.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/object.h"

namespace kb {
class Component;
class Transform;
struct TypeInfo;
}  // namespace kb

namespace kb::internal {

class ObjectStorage {
 public:
  // While it lives, the next object made takes a reservation of `type` (if one waits and fits).
  class Offer {
   public:
    explicit Offer(const TypeInfo& type);
    ~Offer();
    Offer(const Offer&) = delete;
    Offer& operator=(const Offer&) = delete;
  };

  // While it lives, the objects made take the storage set aside for copies of `original` (with
  // ReserveCopies), one reserved copy in the order the copy makes its objects. Without one waiting
  // it does nothing; an object that does not fit ends the offer (the rest come from the heap).
  class CopyOffer {
   public:
    explicit CopyOffer(const void* original);
    ~CopyOffer();
    CopyOffer(const CopyOffer&) = delete;
    CopyOffer& operator=(const CopyOffer&) = delete;

   private:
    bool _offering = false;
  };

  // Storage for an object of `bytes`: the offered block if it fits.
  static void* Take(std::size_t bytes);
  static void Give(void* block) noexcept;
  // The life record of the object made in `block`: the offered one if the block was.
  static std::shared_ptr<ObjectLife> TakeLife(const void* block);

  // Sets aside `count` reservations for components of `type`, `bytes` each.
  static void Reserve(const TypeInfo& type, std::size_t bytes, std::size_t count);
  // What a copy's object takes besides its storage: room for its components and its children.
  struct ObjectRoom {
    std::size_t components = 0;
    std::size_t children = 0;
  };
  // Sets aside storage for `count` copies of `original`, whose objects are `sizes` bytes each, in
  // the order a copy makes them, and the lists of each of its GameObjects (`rooms`, in that order).
  static void ReserveCopies(const void* original, const std::vector<std::size_t>& sizes,
                            const std::vector<ObjectRoom>& rooms, std::size_t count);
  // While a reserved copy is on offer, the next of its GameObjects takes its lists (empty, with
  // room); otherwise they stay as they are.
  static void TakeLists(std::vector<std::unique_ptr<Component>>& components,
                        std::vector<Transform*>& children);
  // True while a reserved copy is on offer on this thread.
  static bool copyOffered();
  // Gives back every reservation not yet used (a scene unload, the engine's shut-down).
  static void ReleaseUnused();
  // Reservations still waiting, of every type.
  static std::size_t unused();
};

}  // namespace kb::internal
