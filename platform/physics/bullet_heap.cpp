#include "platform/physics/bullet_heap.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define KB_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KB_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KB_POOL_POISON(p, n) ((void)(p), (void)(n))
#define KB_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kb::physics_detail {
namespace {

#ifdef __EMSCRIPTEN__
// The browser's mmap hands out zeroed heap, not an address range backed on first touch, so a
// reservation costs its whole size in memory and start-up time. Still far more than play cuts
// (under 1 MiB over all the shipped levels); past it blocks come from the system allocator.
constexpr size_t kReservedBytes = size_t{16} << 20;
#else
// Address range only: pages are backed as blocks are first cut from them. Far more than a level
// uses (a few MiB), so that a course of tens of thousands of blocks still fits.
constexpr size_t kReservedBytes = size_t{1} << 30;
#endif
constexpr size_t kAlignment = 16;  // Bullet asks for 16 (its SIMD types)
constexpr size_t kHeader = 16;     // before each block: its size class; keeps blocks aligned
// Sizes: multiples of 16 up to 256, then powers of two.
constexpr size_t kSmallStep = 16, kSmallLimit = 256;
constexpr int kSmallClasses = static_cast<int>(kSmallLimit / kSmallStep);  // 16 .. 256
constexpr int kLargestPower = 29;                                          // 512 MiB
constexpr int kClasses = kSmallClasses + (kLargestPower - 8);              // 512 .. 512 MiB

size_t ClassSize(int c) {
  return c < kSmallClasses ? (static_cast<size_t>(c) + 1) * kSmallStep : size_t{1} << (c - kSmallClasses + 9);
}

// The least class that holds `size`, or -1 for more than the largest.
int ClassOf(size_t size) {
  if (size <= kSmallLimit) return size == 0 ? 0 : static_cast<int>((size - 1) / kSmallStep);
  const int power = std::bit_width(size - 1);  // 2^power >= size
  return power > kLargestPower ? -1 : kSmallClasses + power - 9;
}

// Bullet takes and gives back blocks about a hundred thousand times in a long level, nearly
// always from one thread at a time: a flag costs one exchange, a mutex two calls into the C
// library and two locked instructions.
class SpinLock {
 public:
  void lock() {
    while (_held.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { _held.clear(std::memory_order_release); }

 private:
  std::atomic_flag _held;
};

struct FreeBlock {
  FreeBlock* next;
};

struct Header {
  uint32_t sizeClass;
};

class Pool {
 public:
  Pool() {
#ifdef __EMSCRIPTEN__
    // From the heap as it is: the browser's mmap would zero all of it first, and blocks are
    // handed out as they are, like malloc's.
    void* range = std::aligned_alloc(kAlignment, kReservedBytes);
    if (!range) return;
#else
    void* range = mmap(nullptr, kReservedBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;
#endif
    _begin = static_cast<char*>(range);
    _end = _begin + kReservedBytes;
    _next = _begin;
#if defined(__SANITIZE_ADDRESS__)
    // Bullet's objects hold pointers to the game's: the leak check looks through them too.
    __lsan_register_root_region(_begin, kReservedBytes);
#endif
  }

  void* Allocate(size_t size, size_t alignment) {
    const std::lock_guard<SpinLock> lock(_lock);
    ++_stats.allocations;
    const int c = ClassOf(size);
    if (c < 0 || alignment > kAlignment || !_begin) return FromSystem(size, alignment);
    if (FreeBlock* block = _free[static_cast<size_t>(c)]) {
      KB_POOL_UNPOISON(block, ClassSize(c));
      _free[static_cast<size_t>(c)] = block->next;
      return block;
    }
    const size_t whole = kHeader + ClassSize(c);
    if (static_cast<size_t>(_end - _next) < whole) return FromSystem(size, alignment);
    char* start = _next;
    _next += whole;
    _stats.bytesCarved += whole;
    reinterpret_cast<Header*>(start)->sizeClass = static_cast<uint32_t>(c);
    KB_POOL_POISON(start, kHeader);
    return start + kHeader;
  }

  void Free(void* block) {
    if (!block) return;
    char* p = static_cast<char*>(block);
    if (p < _begin || p >= _end) {
      // Not the pool's: laid out as Bullet's own allocator does, the malloc'd start just before.
      std::free(reinterpret_cast<void**>(block)[-1]);
      return;
    }
    const std::lock_guard<SpinLock> lock(_lock);
    KB_POOL_UNPOISON(p - kHeader, kHeader);
    const uint32_t c = reinterpret_cast<const Header*>(p - kHeader)->sizeClass;
    KB_POOL_POISON(p - kHeader, kHeader);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = _free[c];
    _free[c] = freed;
    KB_POOL_POISON(p, ClassSize(static_cast<int>(c)));
  }

  BulletHeapStats Stats() {
    const std::lock_guard<SpinLock> lock(_lock);
    BulletHeapStats s = _stats;
    s.bytesReserved = _begin ? kReservedBytes : 0;
    return s;
  }

 private:
  // As Bullet's own allocator lays a block out: the start malloc gave, just before the block.
  void* FromSystem(size_t size, size_t alignment) {
    ++_stats.fromSystem;
    alignment = std::max(alignment, kAlignment);
    char* raw = static_cast<char*>(std::malloc(size + sizeof(void*) + alignment - 1));
    if (!raw) return nullptr;
    const auto at = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + alignment - 1) & ~(alignment - 1);
    void** block = reinterpret_cast<void**>(at);
    block[-1] = raw;
    return block;
  }

  SpinLock _lock;
  char* _begin = nullptr;
  char* _end = nullptr;
  char* _next = nullptr;
  std::array<FreeBlock*, kClasses> _free{};
  BulletHeapStats _stats;
};

// Made on first use, never destroyed: Bullet's static objects may free blocks after main ends.
Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

void* AllocateAligned(size_t size, int alignment) {
  return ThePool().Allocate(size, static_cast<size_t>(alignment));
}

void* AllocateUnaligned(size_t size) {
  return ThePool().Allocate(size, kAlignment);
}

void FreeBlockOf(void* block) {
  ThePool().Free(block);
}

// Before main, so that no block Bullet frees was handed out by another allocator.
const bool installed = [] {
  btAlignedAllocSetCustom(&AllocateUnaligned, &FreeBlockOf);
  btAlignedAllocSetCustomAligned(&AllocateAligned, &FreeBlockOf);
  return true;
}();

}  // namespace

bool BulletHeapInstalled() {
  return installed;
}

BulletHeapStats BulletHeapStatsNow() {
  return ThePool().Stats();
}

void* BulletHeapAllocate(size_t size, int alignment) {
  return AllocateAligned(size, alignment);
}

void BulletHeapFree(void* block) {
  FreeBlockOf(block);
}

}  // namespace kb::physics_detail
