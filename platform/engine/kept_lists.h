#pragma once
// Lists kept empty with their room, so that objects made in play take none from the heap: the
// lists of objects gone (given back), and lists set aside for the objects of reserved copies
// (Memory::ReserveCopies), which only such a copy takes: a scene loading in the meantime would
// otherwise use them all up before play.
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/engine/object_storage.h"

namespace kb {

template <class T>
class KeptLists {
 public:
  // At most `kept` of each kind; a list set aside has room for `room` items.
  KeptLists(std::size_t kept, std::size_t room) : _kept(kept), _room(room) {}

  // A set-aside list while a reserved copy is being made, else a list given back, if any.
  void Take(std::vector<T>& into) {
    std::lock_guard lock(_mutex);
    std::vector<std::vector<T>>* from = &_gone;
    if (internal::ObjectStorage::copyOffered() && !_setAside.empty()) from = &_setAside;
    if (from->empty()) return;
    into = std::move(from->back());
    from->pop_back();
  }
  void SetAside(std::size_t count) {
    std::lock_guard lock(_mutex);
    for (std::size_t i = 0; i < count && _setAside.size() < _kept; ++i)
      _setAside.emplace_back().reserve(_room);
  }
  void Give(std::vector<T>& list) {
    if (list.capacity() == 0) return;
    list.clear();
    std::lock_guard lock(_mutex);
    if (_gone.size() < _kept) _gone.push_back(std::move(list));
  }

 private:
  const std::size_t _kept, _room;
  std::mutex _mutex;
  std::vector<std::vector<T>> _gone, _setAside;
};

}  // namespace kb
