#include "platform/graphics/looks.h"

#include <mutex>

#include "platform/engine/object_storage.h"
#include "platform/engine/schema.h"

namespace kb {

KB_ENUM(PrimitiveMesh, {"Cube", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4})
KB_ENUM(LightType, {"Directional", 0})
KB_ENUM(TextAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2})

KB_STRUCT(Material, s) {
  s.Field("color", &Material::color);
  s.Field("texture", &Material::texture);
}

namespace {

// Material lists kept empty with their room: those of renderers gone (at most kKept), and those
// set aside for the renderers of reserved copies, which only such a copy takes (a scene loading
// meanwhile would use them all up before play).
class SpareMaterialLists {
 public:
  static constexpr size_t kKept = 1024;

  void Take(std::vector<Material>& into) {
    std::lock_guard lock(_mutex);
    std::vector<std::vector<Material>>* from = &_gone;
    if (internal::ObjectStorage::copyOffered() && !_setAside.empty()) from = &_setAside;
    if (from->empty()) return;
    into = std::move(from->back());
    from->pop_back();
  }
  void SetAside(size_t count) {
    std::lock_guard lock(_mutex);
    for (size_t i = 0; i < count && _setAside.size() < kKept; ++i) _setAside.emplace_back().reserve(1);
  }
  void Give(std::vector<Material>& list) {
    if (list.capacity() == 0) return;
    list.clear();
    std::lock_guard lock(_mutex);
    if (_gone.size() < kKept) _gone.push_back(std::move(list));
  }

 private:
  std::mutex _mutex;
  std::vector<std::vector<Material>> _gone, _setAside;
};

SpareMaterialLists& Spares() {
  // Never freed: renderers may still go while the program's statics are torn down.
  static SpareMaterialLists* spares = new SpareMaterialLists;
  return *spares;
}

}  // namespace

MeshRenderer::MeshRenderer() {
  Spares().Take(materials);
  materials.emplace_back();
}

MeshRenderer::~MeshRenderer() {
  Spares().Give(materials);
}

void MeshRenderer::SetAsideMaterialLists(size_t count) {
  Spares().SetAside(count);
}

KB_REGISTER(MeshRenderer, s) {
  s.Field("mesh", &MeshRenderer::mesh);
  s.Field("materials", &MeshRenderer::materials);
  s.Field("castShadows", &MeshRenderer::castShadows);
}

KB_REGISTER(Light, s) {
  s.Field("type", &Light::type);
  s.Field("color", &Light::color);
  s.Field("intensity", &Light::intensity);
  s.Field("shadows", &Light::shadows);
}

KB_REGISTER(TextMesh, s) {
  s.Field("text", &TextMesh::text);
  s.Field("fontSize", &TextMesh::fontSize);
  s.Field("color", &TextMesh::color);
  s.Field("alignment", &TextMesh::alignment);
}

}  // namespace kb
