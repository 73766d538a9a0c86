/*
 * Keeps each object's place in the hierarchy and derives world placement from local values on
 * demand. A write changes the local values and calls Touch, which stamps the transform and the
 * descendants whose stamps have been read; the world matrix, its inverse, rotation and scale are
 * cached beside the stamp they were worked out at. Deriving one marks the stamp read up the parent
 * chain, so that the next write above reaches down here again. SetParent ties this to scenes and
 * activation through Core.
 */
#include <algorithm>
#include <limits>

#include "platform/engine/core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace kb {

using internal::Core;

KB_REGISTER(Transform, s) {}

uint64_t Transform::_ancestryChanges = 0;
uint64_t Transform::_scaleChanges = 0;

namespace {
// One counter for all transforms, raised before use: the first stamp given is 1, and no two Touch
// calls give the same one.
uint64_t lastStamp = 0;

// A zero divisor gives 0 instead of infinity or NaN, which would otherwise spread into the local
// scale and each matrix built from it.
float SafeDivide(float a, float b) {
  return b != 0.0f ? a / b : 0.0f;
}
}  // namespace

// A child whose stamp nobody has read since it last changed is left as it is, and so is all below
// it: its stamps are already new to every reader (a run of writes down an animated rig walks each
// subtree once, not once per write).
void Transform::Touch() {
  _changeStamp = ++lastStamp;
  if (_watchers) MoveWatch::NoteAll(_watchers);
  for (Transform* child : _children)
    if (!child->_stampUnread) child->Touch();
  _stampUnread = true;
}

Transform::~Transform() {
  for (MoveWatcher* w = _watchers; w;) {
    // Taken first, because the watcher's own link is cleared below.
    MoveWatcher* next = w->next;
    MoveWatch::Drop(*w);
    w->transform = nullptr;
    w->next = nullptr;
    w = next;
  }
}

// Stops at the first ancestor already marked read, since a read transform has no unread one above
// it. Touch relies on that when it skips an unread child with its whole subtree; a value cached
// without this call could stay stale after a parent moves.
void Transform::NoteStampRead() const {
  for (const Transform* t = this; t && t->_stampUnread; t = t->_parent) t->_stampUnread = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  _localPosition = p;
  Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
  _localRotation = q;
  Touch();
}

void Transform::SetLocalScale(Vector3 s) {
  _localScale = s;
  // Counts SetLocalScale calls over all transforms; SetParent can rewrite a scale too, but raises
  // _ancestryChanges.
  ++_scaleChanges;
  Touch();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
  _localPosition = p;
  _localRotation = q;
  Touch();
}

const Matrix4x4& Transform::DeriveWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
  _localToWorld = _parent ? _parent->WorldMatrix() * local : local;
  _matrixStamp = _changeStamp;
  if (_stampUnread) NoteStampRead();
  return _localToWorld;
}

const Matrix4x4& Transform::DeriveInverseWorldMatrix() const {
  _worldToLocal = WorldMatrix().inverse();
  _inverseStamp = _changeStamp;
  if (_stampUnread) NoteStampRead();
  return _worldToLocal;
}

void Transform::SetPosition(Vector3 p) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  Touch();
}

// Needs a parent: _parent is used unchecked.
Quaternion Transform::DeriveRotation() const {
  _worldRotation = _parent->rotation() * _localRotation;
  _rotationStamp = _changeStamp;
  if (_stampUnread) NoteStampRead();
  return _worldRotation;
}

void Transform::SetRotation(Quaternion q) {
  // Solves parent * local = q for local, so the inverse goes on the left.
  _localRotation = _parent ? Quaternion::Inverse(_parent->rotation()) * q : q;
  Touch();
}

Vector3 Transform::lossyScale() const {
  if (!_parent) return _localScale;
  if (_scaleStamp != _changeStamp) {
    // Multiplied axis by axis, with rotations left out: a parent at 2 and a local 3 give 6.
    _worldScale = Vector3::Scale(_parent->lossyScale(), _localScale);
    _scaleStamp = _changeStamp;
    if (_stampUnread) NoteStampRead();
  }
  return _worldScale;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  _localRotation = _parent ? Quaternion::Inverse(_parent->rotation()) * q : q;
  Touch();
}

Vector3 Transform::TransformDirection(Vector3 d) const {
  return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(Vector3 d) const {
  return Quaternion::Inverse(rotation()) * d;
}
// The delta is in world axes, whereas Rotate turns about the object's own, its turn being
// multiplied on the right.
void Transform::Translate(Vector3 delta) {
  SetPosition(position() + delta);
}
void Transform::Rotate(Vector3 eulerDeg) {
  SetLocalRotation(_localRotation * Quaternion::Euler(eulerDeg));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject& object = gameObject();
  if (parent == _parent || object._dying) return;
  // IsChildOf also counts the transform itself, so this refuses both self-parenting and a loop, on
  // which the walks up the parents would never end.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("SetParent: '" + object.name() + "' cannot go under itself or its own descendant '" +
               parent->name() + "'");
    return;
  }
  // The world placement is worked out only when it is to be kept (a copy being assembled keeps
  // its local values, and asks for none of it).
  Vector3 worldPosition, worldScale;
  Quaternion worldRotation;
  // Read while the old parent is still in place; after the relinking these would give the new
  // placement.
  if (worldPositionStays) {
    worldPosition = position();
    worldScale = lossyScale();
    worldRotation = rotation();
  }
  bool wasActive = object._activeInHierarchy && Core::IsLive(object);
  // Without a parent the object becomes a root of the scene it is already in.
  Scene* scene = parent ? parent->gameObject()._scene : object._scene;

  Core::RemoveFromParentOrScene(object);
  _parent = parent;
  ++_ancestryChanges;
  if (parent) {
    parent->_children.push_back(this);
  } else {
    scene->AddRoot(object);
  }
  if (scene != object._scene) Core::SetSceneOfSubtree(object, scene);
  if (worldPositionStays && parent) {
    _localPosition = parent->InverseTransformPoint(worldPosition);
    _localRotation = Quaternion::Inverse(parent->rotation()) * worldRotation;
    Vector3 ps = parent->lossyScale();
    // World scale 6 under a parent scaled 2 becomes local 3; on an axis where the parent's scale
    // is 0 the local scale becomes 0.
    _localScale = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                   SafeDivide(worldScale.z, ps.z)};
  } else if (worldPositionStays) {
    _localPosition = worldPosition;
    _localRotation = worldRotation;
    _localScale = worldScale;
  }
  // Needed even when the local values stay, as the new parent alone changes the world placement.
  Touch();

  Core::RefreshActiveCache(object);
  // Runs only if the move flipped the active state, in either direction.
  if (wasActive != (object._activeInHierarchy && Core::IsLive(object))) Core::Activate(object);
}

int Transform::GetSiblingIndex() const {
  if (_parent) {
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
  }
  const auto& roots = gameObject()._scene->rootObjects();
  auto it = std::find(roots.begin(), roots.end(), &gameObject());
  return static_cast<int>(it - roots.begin());
}

namespace {
template <class T>
void MoveWithin(std::vector<T*>& list, T* item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, so the index is the item's final place: A moved to 1 in A, B, C
  // gives B, A, C. Negative values mean first, and large ones last.
  size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (_parent) {
    MoveWithin(_parent->_children, this, index);
  } else {
    Scene& scene = *gameObject()._scene;
    // Gaps are closed first so that the index counts real roots; each root's stored index is then
    // rewritten to match the new order.
    scene.CloseRootGaps();
    MoveWithin(scene._roots, &gameObject(), index);
    for (size_t i = 0; i < scene._roots.size(); ++i) scene._roots[i]->_rootIndex = i;
  }
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(std::numeric_limits<int>::max());
}

// A direct child by name; "a/b" goes down one level per part.
Transform* Transform::Find(std::string_view childName) const {
  const Transform* at = this;
  while (at) {
    size_t slash = childName.find('/');
    std::string_view part = childName.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : at->_children)
      if (child->name() == part) {
        // The first child of that name wins, and the search doesn't come back to try a namesake if
        // the rest of the path fails below it.
        next = child;
        break;
      }
    if (!next || slash == std::string_view::npos) return const_cast<Transform*>(next);
    childName.remove_prefix(slash + 1);
    at = next;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace kb
