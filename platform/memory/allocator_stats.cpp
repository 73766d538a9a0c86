// What the C allocator reports about the heap.
#include <malloc.h>

#include <cstddef>

#include "platform/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define KB_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KB_ASAN_ALLOCATOR 1
#endif
#endif

#if defined(KB_ASAN_ALLOCATOR)
// AddressSanitizer replaces malloc, so glibc's own figures would stay near zero; its runtime
// answers instead (declared here: GCC installs no header for them).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#endif

namespace kb {

uint64_t Memory::allocatedBytes() {
#if defined(KB_ASAN_ALLOCATOR)
  return __sanitizer_get_current_allocated_bytes();
#else
  // In-use chunks of every arena, plus the large blocks glibc maps one by one.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

uint64_t Memory::reservedBytes() {
#if defined(KB_ASAN_ALLOCATOR)
  return __sanitizer_get_heap_size();
#else
  // The arenas' memory from the system (used and free chunks), plus the mapped blocks.
  const struct mallinfo2 info = mallinfo2();
  return info.arena + info.hblkhd;
#endif
}

}  // namespace kb
