#pragma once
// Bullet's heap: every allocation Bullet makes (its objects, its arrays, the nodes of its
// bounding-volume tree) comes out of one pool set aside for the process, so that steady play asks
// the C allocator for nothing even where Bullet allocates inside its step (the broad phase
// re-inserts a moved object's tree node at every step). Bullet's hook is process-wide, and its
// objects may outlive any one world (a test's shapes, the shared collision configuration): one
// pool serves them all, installed before main.
//
// Freed blocks go back to a list of their size and are handed out again; the pool never returns
// memory to the system. Its address range is reserved at once and filled as it is used, so what
// is never used costs no memory.
#include <cstddef>
#include <cstdint>

namespace kb::physics_detail {

struct BulletHeapStats {
  uint64_t allocations = 0;  // blocks handed to Bullet, ever
  uint64_t fromSystem = 0;   // of those, the ones the pool could not serve (taken from malloc)
  size_t bytesCarved = 0;    // of the reserved range, the part cut into blocks so far
  size_t bytesReserved = 0;  // the range set aside (0: the system refused it; all from malloc)
};
BulletHeapStats BulletHeapStatsNow();
// Whether the pool serves Bullet (it is installed before main; calling this keeps it linked in).
bool BulletHeapInstalled();

// The pool's own allocation functions, as Bullet calls them (for the tests).
void* BulletHeapAllocate(size_t size, int alignment);
void BulletHeapFree(void* block);

}  // namespace kb::physics_detail
