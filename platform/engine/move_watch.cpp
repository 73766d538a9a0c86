/*
 * Collects the watchers whose transform moved, to be handed over by Take. Watchers hang on their
 * transform as a linked list threaded through the watchers themselves. listedAt is a watcher's
 * index in _listed, or -1 when it is off the list, and that index is what keeps one from being
 * listed twice.
 */
#include "platform/engine/move_watch.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace kb {

MoveWatch::~MoveWatch() {
  for (MoveWatcher* w : _listed)
    if (w) w->listedAt = -1;
}

void MoveWatch::Watch(MoveWatcher& watcher, Transform& t) {
  if (watcher.transform) Unwatch(watcher);
  watcher.watch = this;
  watcher.transform = &t;
  watcher.next = t._watchers;
  t._watchers = &watcher;
  Note(watcher);
}

void MoveWatch::Unwatch(MoveWatcher& watcher) {
  Drop(watcher);
  if (Transform* t = watcher.transform) {
    for (MoveWatcher** link = &t->_watchers; *link; link = &(*link)->next)
      if (*link == &watcher) {
        *link = watcher.next;
        break;
      }
  }
  watcher.transform = nullptr;
  watcher.next = nullptr;
}

void MoveWatch::Note(MoveWatcher& watcher) {
  if (watcher.listedAt >= 0) return;
  watcher.listedAt = static_cast<int>(_listed.size());
  _listed.push_back(&watcher);
}

void MoveWatch::Drop(MoveWatcher& watcher) {
  // The slot is emptied rather than erased, so the indices other watchers hold in listedAt stay
  // right; Take skips the empty ones.
  if (watcher.listedAt >= 0 && watcher.watch)
    watcher.watch->_listed[static_cast<size_t>(watcher.listedAt)] = nullptr;
  watcher.listedAt = -1;
}

void MoveWatch::Take(std::vector<MoveWatcher*>& into) {
  into.clear();
  for (MoveWatcher* w : _listed) {
    if (!w) continue;
    w->listedAt = -1;
    into.push_back(w);
  }
  _listed.clear();
}

void MoveWatch::Reserve(size_t watchers) {
  if (_listed.capacity() < watchers)
    _listed.reserve(std::max(watchers, _listed.capacity() + _listed.capacity() / 2));
}

}  // namespace kb
