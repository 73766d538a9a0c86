#pragma once
// The program's memory as the allocator sees it, and paced release of destroyed objects.
//
// Allocator figures: bytes in use by live allocations, and bytes the allocator holds from the
// system (in use, or free and kept for reuse). They come from the C allocator (glibc's
// mallinfo2; under AddressSanitizer, the sanitizer's own allocator), so they count everything the
// process allocates on the heap, not only the game's objects.
//
// Release queue. An object destroyed during play (Destroy at the end of a frame, or
// DestroyImmediate) is gone for the game at once: its hooks have run, every Ref to it reports
// "destroyed". Its storage, though, goes to the engine's release queue, and the destructors run
// when the queue releases it:
//  - while a PacedCollection is held (the game's collector runs), only by collection slices:
//    Memory::CollectIncremental releases queued objects, oldest first, until its time budget is
//    spent;
//  - otherwise the engine empties the queue at the end of every frame, after the deferred
//    destroys.
// A scene unload frees the unloaded objects at once and empties the queue, so the queue holds
// only what the current scene destroyed, and a new scene never starts with old garbage. Shut-down
// empties it before the engine's systems go.
//
// Engine systems must therefore let go of an object in its hooks (OnDisable, OnDestroy,
// EngineSystem::ObjectDestroying), never wait for its destructor.
//
// Everything here runs on the main thread.
#include <cstddef>
#include <cstdint>

namespace kb {

class Engine;
class GameObject;
class Transform;
struct TypeInfo;

// Counts of what the release queue has done in the current engine.
struct CollectionStats {
  uint64_t slices = 0;              // collection slices run
  uint64_t releasedBySlices = 0;    // objects released by slices
  uint64_t releasedAtFrameEnd = 0;  // objects released by the engine at the end of a frame
  uint64_t lastSliceBudgetNanoseconds = 0;
};

// Held by the game's collector while its collection loop runs: the engine then leaves the queue
// to collection slices. Ends when it goes (or with End); harmless once its engine has gone.
class PacedCollection {
 public:
  PacedCollection() = default;  // holds nothing
  static PacedCollection Begin();
  PacedCollection(PacedCollection&& other) noexcept;
  PacedCollection& operator=(PacedCollection&& other) noexcept;
  PacedCollection(const PacedCollection&) = delete;
  PacedCollection& operator=(const PacedCollection&) = delete;
  ~PacedCollection() { End(); }

  void End();
  bool active() const { return _engine != nullptr; }

 private:
  Engine* _engine = nullptr;
};

class Memory {
 public:
  // Bytes in use by the process's heap allocations.
  static uint64_t allocatedBytes();
  // Bytes the allocator holds from the system: in use, or free and kept for reuse.
  static uint64_t reservedBytes();

  // One collection slice: releases queued objects, oldest first, until `budgetNanoseconds` have
  // been spent (measured on the steady clock after each object). A slice with anything queued
  // releases at least one object, so every slice makes progress. True while objects remain.
  // Without a running engine there is nothing to release.
  static bool CollectIncremental(uint64_t budgetNanoseconds);

  // Objects waiting in the release queue.
  static size_t pendingReleases();
  // True while some PacedCollection is held.
  static bool pacedCollection();
  static CollectionStats stats();

  // Storage set aside at a level's start for components that play will add (a prop that breaks
  // gives each piece a rigid body and a collider), so adding them then allocates nothing.
  // Whatever the scene has not used goes back when it unloads.
  template <class T>
  static void ReserveComponents(size_t count) {
    ReserveComponents(T::StaticType(), sizeof(T), count);
  }
  static void ReserveComponents(const TypeInfo& type, size_t bytes, size_t count);
  // Room in the object's list of components for `more` beyond those it has.
  static void ReserveComponentSlots(GameObject& object, size_t more);
  // Storage set aside for `count` copies of `original` (Instantiate of it in play takes one each:
  // the objects and components of the copy, with their life records), so instantiating into a
  // pool during play allocates less. A copy made after `original` has changed takes what still
  // fits. Whatever the scene has not used goes back when it unloads.
  static void ReserveCopies(const GameObject& original, size_t count);
  // Room among the children of `parent` for `more` beyond the room it already has, so several
  // objects that will each move some of their own under one shared parent can each ask for theirs.
  static void ReserveChildSlots(Transform& parent, size_t more);
};

}  // namespace kb
