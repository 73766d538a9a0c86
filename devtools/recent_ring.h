#pragma once
// The latest entries of something that keeps happening (engine log lines, analytics events), as
// the inspector lists them: a fixed number of slots filled round and round, read oldest first.
// A new entry is written into the slot it replaces, so the texts there keep their room: an entry
// that fits the room a slot was given (or has had) allocates nothing, and the ring never holds
// more than its slots. Safe from any thread (the log is written from workers too).
//
// A filter is matched by `Matches(const Entry&, std::string_view filter)`, found beside Entry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace kb::devtools {

template <class Entry, size_t Slots = 200>
class RecentRing {
 public:
  static constexpr size_t kSlots = Slots;

  // `prepare(Entry&)` on every slot, used or not: room kept up front (texts reserved), so that
  // even the first round allocates nothing for entries that fit it.
  template <class Prepare>
  void PrepareSlots(Prepare&& prepare) {
    std::lock_guard lock(_mutex);
    for (Entry& slot : _slots) prepare(slot);
  }

  // `fill(Entry&)` overwrites the oldest entry once the ring is full.
  template <class Fill>
  void Push(Fill&& fill) {
    std::lock_guard lock(_mutex);
    Entry& slot = _slots[(_first + _count) % Slots];
    if (_count == Slots)
      _first = (_first + 1) % Slots;
    else
      ++_count;
    fill(slot);
    ++_pushed;
  }

  // `visit(const Entry&)` for every entry held, oldest first, under the ring's lock.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    std::lock_guard lock(_mutex);
    for (size_t i = 0; i < _count; ++i) visit(_slots[(_first + i) % Slots]);
  }

  // The same for the entries that match `filter`.
  template <class Visit>
  void ForEachMatching(std::string_view filter, Visit&& visit) const {
    ForEach([&](const Entry& entry) {
      if (Matches(entry, filter)) visit(entry);
    });
  }
  // Those entries, copied.
  std::vector<Entry> Matching(std::string_view filter) const {
    std::vector<Entry> found;
    ForEachMatching(filter, [&](const Entry& entry) { found.push_back(entry); });
    return found;
  }

  size_t size() const {
    std::lock_guard lock(_mutex);
    return _count;
  }
  // Every entry ever pushed, those dropped since included.
  uint64_t pushed() const {
    std::lock_guard lock(_mutex);
    return _pushed;
  }

 private:
  mutable std::mutex _mutex;
  std::array<Entry, Slots> _slots{};
  size_t _first = 0, _count = 0;
  uint64_t _pushed = 0;
};

// Whether `text` holds `filter`, letter case aside (ASCII); an empty filter matches everything.
bool MatchesFilter(std::string_view text, std::string_view filter);

}  // namespace kb::devtools
