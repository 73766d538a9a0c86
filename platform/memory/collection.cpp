// Collection slices and the paced-collection claim over the engine's release queue.
#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/engine/core.h"
#include "platform/memory.h"

namespace kb {

using internal::Core;

namespace {

Engine::Internals* StateOrNull() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? &Core::StateOf(*engine) : nullptr;
}

}  // namespace

PacedCollection PacedCollection::Begin() {
  PacedCollection claim;
  if (Engine* engine = Engine::CurrentOrNull()) {
    // Claims are counted because several may be held at once; a move clears its source, so each
    // increment is undone no more than once.
    ++Core::StateOf(*engine).pacedCollectors;
    claim._engine = engine;
  }
  return claim;
}

PacedCollection::PacedCollection(PacedCollection&& other) noexcept : _engine(other._engine) {
  other._engine = nullptr;
}

PacedCollection& PacedCollection::operator=(PacedCollection&& other) noexcept {
  if (this != &other) {
    // Gives up the claim already held before taking the other, or its count would never go down.
    End();
    _engine = other._engine;
    other._engine = nullptr;
  }
  return *this;
}

void PacedCollection::End() {
  if (!_engine) return;
  // The stored engine is only compared, not followed, unless it is still the current one, as it
  // may be gone by now.
  if (Engine::CurrentOrNull() == _engine) --Core::StateOf(*_engine).pacedCollectors;
  _engine = nullptr;
}

bool Memory::CollectIncremental(uint64_t budgetNanoseconds) {
  Engine::Internals* state = StateOrNull();
  if (!state) return false;
  constexpr uint64_t kLongest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Clamped because a larger value would turn negative in the signed cast, and ReleaseFor would
  // then stop after a single object. The statistics keep the budget as it was asked for.
  const std::chrono::nanoseconds budget(static_cast<int64_t>(std::min(budgetNanoseconds, kLongest)));
  ++state->collectionStats.slices;
  state->collectionStats.lastSliceBudgetNanoseconds = budgetNanoseconds;
  state->collectionStats.releasedBySlices += state->releaseQueue.ReleaseFor(budget);
  return !state->releaseQueue.empty();
}

size_t Memory::pendingReleases() {
  Engine::Internals* state = StateOrNull();
  return state ? state->releaseQueue.size() : 0;
}

bool Memory::pacedCollection() {
  Engine::Internals* state = StateOrNull();
  return state && state->pacedCollectors > 0;
}

CollectionStats Memory::stats() {
  Engine::Internals* state = StateOrNull();
  return state ? state->collectionStats : CollectionStats{};
}

}  // namespace kb
