/*
 * Names the fields and enum values of the look components for the engine's schema, and reuses the
 * material lists of mesh renderers. A renderer takes a list when it is built and gives it back
 * when it goes.
 */
#include "platform/graphics/looks.h"

#include "platform/engine/kept_lists.h"
#include "platform/engine/schema.h"

namespace kb {

// The numbers follow the enumerators' order in the header, Cube 0 to Plane 4, so a shape inserted
// there shifts those after it.
KB_ENUM(PrimitiveMesh, {"Cube", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4})
KB_ENUM(LightType, {"Directional", 0})
KB_ENUM(TextAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2})

KB_STRUCT(Material, s) {
  s.Field("color", &Material::color);
  s.Field("texture", &Material::texture);
}

namespace {

KeptLists<Material>& Spares() {
  // Never freed: renderers may still go while the program's statics are torn down.
  static auto* spares = new KeptLists<Material>(1024, 1);
  return *spares;
}

}  // namespace

MeshRenderer::MeshRenderer() {
  Spares().Take(materials);
  materials.emplace_back();
}

// The body runs before the members are destroyed, so the list is still whole when handed over.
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
