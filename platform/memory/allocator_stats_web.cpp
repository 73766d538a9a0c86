// What the browser build's allocator (emscripten's dlmalloc) reports about the heap.
#include <malloc.h>

#include "platform/memory.h"

namespace kb {

uint64_t Memory::allocatedBytes() {
  const struct mallinfo info = mallinfo();
  return static_cast<uint64_t>(info.uordblks);
}

uint64_t Memory::reservedBytes() {
  const struct mallinfo info = mallinfo();
  return static_cast<uint64_t>(info.arena);
}

}  // namespace kb
