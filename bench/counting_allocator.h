#pragma once
// Counts every allocation of the benchmark program that includes it, so a benchmark can report
// what its steady frames allocate (the target is none). Each benchmark program is one source
// file: include this there, once.
#include <atomic>
#include <cstdlib>
#include <new>

namespace kb::bench {
inline std::atomic<long> allocations{0};
}  // namespace kb::bench

// Counting replacements of the global allocator. GCC 12 inlines them at -O3 and then takes the
// free() in our delete for a mismatch with the built-in new it had in mind; it is not one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++kb::bench::allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
