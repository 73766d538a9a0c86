/*
 * Flattens the active and persistent scenes into the lists a frame is drawn from. Gather resets
 * the previous frame, reads the camera, then walks the objects depth first, carrying each parent's
 * world matrix down while AddMeshes turns enabled components into items. Sorting and batching come
 * last, once every item has its final flags. Items hold pointers into the components' own strings,
 * so the lists are good only while those components stay as they are.
 */
#include "render/draw_list.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/effects.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"
#include "render/subject_view.h"

namespace kb::render {
namespace {

Vector3 Column(const Matrix4x4& m, int c) {
  return {m.m[c][0], m.m[c][1], m.m[c][2]};
}

Vector3 Position(const Matrix4x4& m) {
  return Column(m, 3);
}

// Names are compared by content, so two materials that each hold the same path can share a batch;
// no texture counts as an empty name.
std::string_view TextureName(const MeshItem& item) {
  return item.texture ? std::string_view(*item.texture) : std::string_view();
}

}  // namespace

void NormalMatrix(const Matrix4x4& model, float out[9]) {
  const Vector3 c0 = Column(model, 0), c1 = Column(model, 1), c2 = Column(model, 2);
  // The columns of the cofactor matrix are the cross products of the other two columns; divided
  // by the determinant they give the inverse transpose. Only the determinant's sign matters.
  Vector3 n0 = Vector3::Cross(c1, c2), n1 = Vector3::Cross(c2, c0), n2 = Vector3::Cross(c0, c1);
  // A mesh mirrored by scale (-1, 1, 1) has n0 = (1, 0, 0) and det = -1; the sign turns n0 into
  // (-1, 0, 0), so normals still point outwards. Without a division, a flattened mesh with det 0
  // yields no infinities.
  const float det = Vector3::Dot(c0, n0);
  const float sign = det < 0 ? -1.0f : 1.0f;
  const Vector3 cols[3] = {n0 * sign, n1 * sign, n2 * sign};
  for (int c = 0; c < 3; ++c) {
    out[c * 3 + 0] = cols[c].x;
    out[c * 3 + 1] = cols[c].y;
    out[c * 3 + 2] = cols[c].z;
  }
}

void DrawList::Gather(Engine& engine, std::span<const ScalePop> pops) {
  // Only the span is stored: Walk reads the caller's array during this call.
  _pops = pops;
  _marks = SubjectMarks{};
  _effects.Clear();
  _subject = FeedbackCues::subject();
  if (_subject && !_subject->gameObject().activeInHierarchy()) _subject = nullptr;
  _items.clear();
  _batches.clear();
  _texts.clear();
  _particles.clear();
  _sounds.clear();
  _sun = Sun{};
  _view = View{};
  // The view is filled before the walk because AddMeshes measures each viewDepth from its position
  // and forward.
  if (Camera* camera = Camera::main()) {
    const Transform& t = camera->transform();
    _view.hasCamera = true;
    _view.viewMatrix = camera->worldToCameraMatrix();
    _view.projection = camera->projectionMatrix();
    _view.position = t.position();
    _view.forward = t.forward();
    _view.fieldOfView = camera->verticalFieldOfView();
    _view.nearClip = camera->nearClipPlane;
    _view.farClip = camera->farClipPlane;
    _view.background = camera->backgroundColor;
  }
  const Matrix4x4 identity;
  // Testing activeSelf is enough here and in Walk, since an inactive parent ends the descent
  // before its children are reached.
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (const GameObject* root : scene->rootObjects())
      if (root->activeSelf()) Walk(*root, identity, false);
  if (_subject && _view.hasCamera) {
    _marks.hasSubject = true;
    _marks.position = _subject->position();
    // This has to come before SortAndBatch, which orders and splits items by their flags; a flag
    // changed later would no longer match its batch.
    KeepSubjectInSight(_items, _view, _marks);
  }
  SortAndBatch();
}

// Only the matrix moves; the position and the depths already sorted stay as Gather left them.
// Gather rebuilds the matrix, so offsets do not add up from frame to frame.
void DrawList::OffsetView(Vector3 cameraSpace) {
  // Moving the camera one way moves the world the other way in view.
  _view.viewMatrix.m[3][0] -= cameraSpace.x;
  _view.viewMatrix.m[3][1] -= cameraSpace.y;
  _view.viewMatrix.m[3][2] -= cameraSpace.z;
}

void DrawList::Walk(const GameObject& object, const Matrix4x4& parentWorld, bool inSubject) {
  const Transform& t = object.transform();
  Vector3 scale = t.localScale();
  // Several pops on one object multiply: 1.2 and 0.5 scale it by 0.6. Children inherit the result
  // through world.
  for (const ScalePop& pop : _pops)
    if (pop.object == &object) scale = scale * pop.scale;
  const Matrix4x4 world = parentWorld * Matrix4x4::TRS(t.localPosition(), t.localRotation(), scale);
  // The flag is passed by value, so it reaches the subject's descendants but not its siblings.
  inSubject = inSubject || &t == _subject;
  AddMeshes(object, world, inSubject);
  for (const Transform* child : t.children())
    if (child->gameObject().activeSelf()) Walk(child->gameObject(), world, inSubject);
}

void DrawList::AddMeshes(const GameObject& object, const Matrix4x4& world, bool inSubject) {
  for (const auto& component : object.components()) {
    if (!component->enabled()) continue;
    // The looks are final classes: their type records answer without dynamic_cast.
    Component* look = component.get();
    if (const MeshRenderer* renderer = detail::ComponentAs<MeshRenderer>(look)) {
      if (renderer->materials.empty()) continue;
      const Material& material = renderer->materials.front();
      if (material.color.a <= 0.0f) continue;
      MeshItem& item = _items.emplace_back();
      item.mesh = renderer->mesh;
      item.texture = material.texture.empty() ? nullptr : &material.texture;
      item.castShadows = renderer->castShadows;
      // Alpha 0.5 is blended and 1 is opaque; 0 or less was skipped above.
      item.transparent = material.color.a < 1.0f;
      item.subject = inSubject;
      item.viewDepth = Vector3::Dot(Position(world) - _view.position, _view.forward);
      std::memcpy(item.instance.model, &world.m[0][0], sizeof(item.instance.model));
      NormalMatrix(world, item.instance.normal);
      const Color& c = material.color;
      const float rgba[4] = {c.r, c.g, c.b, c.a};
      std::memcpy(item.instance.color, rgba, sizeof(rgba));
    } else if (const Light* light = detail::ComponentAs<Light>(look)) {
      // The active scene is walked first, so its light wins over one in the persistent scene.
      if (_sun.fromScene) continue;  // the first sun found lights the scene
      // The light shines along its object's z axis, normalised because world includes scale.
      _sun.direction = Column(world, 2).normalized();
      _sun.color = light->color;
      _sun.intensity = light->intensity;
      _sun.shadows = light->shadows;
      _sun.fromScene = true;
    } else if (const ParticleSystem* effect = detail::ComponentAs<ParticleSystem>(look)) {
      if (effect->visible()) _particles.push_back(effect);
    } else if (const AudioSource* sound = detail::ComponentAs<AudioSource>(look)) {
      _sounds.push_back(sound);
    } else if (const TextMesh* text = detail::ComponentAs<TextMesh>(look)) {
      if (text->text.empty()) continue;
      _texts.push_back({world, &text->text, text->fontSize, text->color, text->alignment,
                        Vector3::Dot(Position(world) - _view.position, _view.forward)});
    }
  }
}

void DrawList::SortAndBatch() {
  // Opaque first, grouped by mesh and texture; then the blended ones far to near, so what lies
  // behind a glassy object shows through it.
  std::stable_sort(_items.begin(), _items.end(), [](const MeshItem& a, const MeshItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) return a.viewDepth > b.viewDepth;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.castShadows != b.castShadows) return a.castShadows;
    return TextureName(a) < TextureName(b);
  });
  // Each item is compared with the latest batch only, which keeps the blended items in far-to-near
  // order. Blended cube, cube, sphere, cube with otherwise equal looks give batches of 2, 1 and 1,
  // not one batch of three cubes.
  for (uint32_t i = 0; i < _items.size(); ++i) {
    const MeshItem& item = _items[i];
    if (!_batches.empty()) {
      Batch& last = _batches.back();
      const MeshItem& head = _items[last.first];
      if (head.mesh == item.mesh && TextureName(head) == TextureName(item) &&
          head.transparent == item.transparent && head.castShadows == item.castShadows &&
          head.faded == item.faded) {
        ++last.count;
        continue;
      }
    }
    _batches.push_back({item.mesh, item.texture, item.transparent, item.castShadows, item.faded, i, 1});
  }
  std::sort(_texts.begin(), _texts.end(),
            [](const TextItem& a, const TextItem& b) { return a.viewDepth > b.viewDepth; });
}

}  // namespace kb::render
