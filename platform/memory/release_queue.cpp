#include "platform/memory/release_queue.h"

#include <utility>

namespace kb::internal {

ReleaseQueue::ReleaseQueue() {
  _items.reserve(kReservedEntries);
}

void ReleaseQueue::Push(std::unique_ptr<Object> object) {
  // Reuse the released slots at the front before the vector has to grow.
  if (_head > 0 && _items.size() == _items.capacity()) {
    _items.erase(_items.begin(), _items.begin() + static_cast<std::ptrdiff_t>(_head));
    _head = 0;
  }
  _items.push_back(std::move(object));
}

// The object is taken out of its slot before its destructor runs, so a destructor that queues
// something else cannot pull the vector from under it.
void ReleaseQueue::ReleaseOldest() {
  std::unique_ptr<Object> oldest = std::move(_items[_head++]);
  oldest.reset();
  if (_head == _items.size()) {
    _items.clear();
    _head = 0;
  }
}

size_t ReleaseQueue::ReleaseFor(std::chrono::nanoseconds budget) {
  using Clock = std::chrono::steady_clock;
  if (empty()) return 0;
  const Clock::time_point start = Clock::now();
  size_t released = 0;
  do {
    ReleaseOldest();
    ++released;
  } while (!empty() && Clock::now() - start < budget);
  return released;
}

size_t ReleaseQueue::ReleaseAll() {
  size_t released = 0;
  while (!empty()) {
    ReleaseOldest();
    ++released;
  }
  return released;
}

}  // namespace kb::internal
