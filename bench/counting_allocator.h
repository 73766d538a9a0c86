#pragma once
// Counts every allocation of the benchmark program that includes it, so a benchmark can report
// what its steady frames allocate (the target is none). It counts at the C allocator: operator
// new comes down to malloc, and so do Bullet, SQLite and the C library, which new never sees.
// Each benchmark program is one source file: include this there, once. (glibc: the program's own
// malloc takes the place of the C library's for every library it loads; __libc_malloc and its
// kin are the C library's own, which these pass on to.)
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace kb::bench {
inline std::atomic<long> allocations{0};         // by every thread
inline thread_local long threadAllocations = 0;  // by the thread that reads it
}  // namespace kb::bench

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
  ++kb::bench::allocations;
  ++kb::bench::threadAllocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  ++kb::bench::allocations;
  ++kb::bench::threadAllocations;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  ++kb::bench::allocations;
  ++kb::bench::threadAllocations;
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  ++kb::bench::allocations;
  ++kb::bench::threadAllocations;
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  ++kb::bench::allocations;
  ++kb::bench::threadAllocations;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  ++kb::bench::allocations;
  ++kb::bench::threadAllocations;
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept {
  __libc_free(p);
}
}
