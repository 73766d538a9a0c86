#pragma once
// Who is told which transforms moved. Physics watches the transforms that carry its bodies and
// colliders, so that bringing Bullet up to date looks at what moved since, not at every body of
// a course where nearly all of them rest.
#include <cstddef>
#include <vector>

namespace kb {

class MoveWatch;
class Transform;

// One watcher of one transform, kept by whoever watches (it must not move while watched). It is
// listed on its watch at every move of the transform or above it, and when the transform's
// object changes layer; once listed, it stays so until taken.
struct MoveWatcher {
  MoveWatch* watch = nullptr;
  Transform* transform = nullptr;  // nullptr when not watching (or once the transform went)
  MoveWatcher* next = nullptr;     // the transform's next watcher
  int listedAt = -1;
};

class MoveWatch {
 public:
  MoveWatch() = default;
  MoveWatch(const MoveWatch&) = delete;
  MoveWatch& operator=(const MoveWatch&) = delete;
  ~MoveWatch();

  // Starts watching, listed at once (the transform may have moved before); or stops.
  void Watch(MoveWatcher& watcher, Transform& t);
  void Unwatch(MoveWatcher& watcher);

  // The watchers listed since the last Take, each once, in the order they were listed; the list
  // starts again. One whose transform went meanwhile is left out.
  void Take(std::vector<MoveWatcher*>& into);
  // Those listed since the last Take, without taking them (nullptr: one gone meanwhile).
  size_t listedCount() const { return _listed.size(); }
  MoveWatcher* listed(size_t i) const { return _listed[i]; }
  // Room for this many listed at once, so that listing in play takes nothing from the heap.
  void Reserve(size_t watchers);

 private:
  friend class Transform;
  friend class GameObject;
  // A transform's watchers, on a move: most moves find them listed already.
  static void NoteAll(MoveWatcher* first) {
    for (MoveWatcher* w = first; w; w = w->next)
      if (w->listedAt < 0) w->watch->Note(*w);
  }
  void Note(MoveWatcher& watcher);
  static void Drop(MoveWatcher& watcher);  // off its watch's list

  std::vector<MoveWatcher*> _listed;
};

}  // namespace kb
