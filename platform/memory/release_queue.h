#pragma once
// The engine's queue of destroyed objects whose storage has not been released yet (see
// platform/memory.h). Engine-internal.
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/object.h"

namespace kb::internal {

class ReleaseQueue {
 public:
  // Room reserved up front, so steady play that destroys a few objects per frame never grows it.
  static constexpr size_t kReservedEntries = 4096;

  ReleaseQueue();
  ReleaseQueue(const ReleaseQueue&) = delete;
  ReleaseQueue& operator=(const ReleaseQueue&) = delete;

  void Push(std::unique_ptr<Object> object);
  size_t size() const { return _items.size() - _head; }
  bool empty() const { return size() == 0; }

  // Releases the oldest objects until `budget` has been spent, at least one if any is queued.
  // Returns how many went.
  size_t ReleaseFor(std::chrono::nanoseconds budget);
  size_t ReleaseAll();

 private:
  void ReleaseOldest();

  // Oldest at _head; the slots before it are already released.
  std::vector<std::unique_ptr<Object>> _items;
  size_t _head = 0;
};

}  // namespace kb::internal
