/*
 * Turns the generated primitives into static GPU meshes, in a default and a coarse cut, and draws
 * ranges of instances of them. Per-instance data sits apart in one shared buffer that
 * UploadInstances refills. A draw picks a mesh by its enum value, binds its vertex array and aims
 * the instance attributes at a byte offset in that shared buffer, so the upload has to come before
 * the draws that use it.
 */
#include "render/mesh_library.h"

#include <algorithm>
#include <cstddef>

#include "render/mesh_data.h"

namespace kb::render {
namespace {

constexpr GLuint kModelLocation = 3;   // four columns: 3..6
constexpr GLuint kNormalLocation = 7;  // three columns: 7..9
constexpr GLuint kColorLocation = 10;

const void* Offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

}  // namespace

MeshLibrary::MeshLibrary() : _instances(MakeBuffer()) {
  // The enum value doubles as the array index, here and in the draw calls, so PrimitiveMesh has to
  // run from 0 to 4 without gaps and match the size of both arrays.
  for (int i = 0; i < 5; ++i) {
    const auto mesh = static_cast<PrimitiveMesh>(i);
    _meshes[static_cast<size_t>(i)] = Upload(Index(BuildPrimitive(mesh)));
    _coarseMeshes[static_cast<size_t>(i)] = Upload(Index(BuildPrimitive(mesh, kCoarseRoundness)));
  }
  // Unbinds the last mesh's vertex array, so that a later element buffer binding elsewhere cannot
  // replace its index buffer.
  glBindVertexArray(0);
}

MeshLibrary::Gpu MeshLibrary::Upload(const IndexedMesh& mesh) {
  Gpu gpu;
  gpu.vao = MakeVertexArray();
  gpu.vertices = MakeBuffer();
  gpu.indices = MakeBuffer();
  gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
  // The vertex array is bound first because it records the attribute setup and the index buffer
  // binding that follow.
  glBindVertexArray(gpu.vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.id());  // kept by the vertex array
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, uv)));
  // A divisor of 1 advances these attributes once per instance instead of once per vertex. Their
  // pointers are left unset here, as they depend on the first instance of each draw.
  for (GLuint a = kModelLocation; a <= kColorLocation; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  return gpu;
}

void MeshLibrary::UploadInstances(const std::vector<MeshItem>& items, const std::vector<uint32_t>& order) {
  _staging.resize(order.size());
  // Copying through `order` lets instances of one mesh lie side by side without moving the items;
  // each entry must be a valid index into `items`.
  for (size_t i = 0; i < order.size(); ++i) _staging[i] = items[order[i]].instance;
  glBindBuffer(GL_ARRAY_BUFFER, _instances.id());
  const size_t bytes = _staging.size() * sizeof(MeshInstance);
  // Capacity counts instances, not bytes, and never shrinks. Growing to 300 instances reserves
  // 600, while growing to 10 reserves the minimum of 256.
  if (_staging.size() > _capacity) _capacity = std::max<size_t>(_staging.size() * 2, 256);
  // A fresh store every frame: the driver may still be drawing the last frame from the old one,
  // and writing into that would make it wait.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * sizeof(MeshInstance)), nullptr,
               GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _staging.data());
}

// GL 3.3 has no base instance, so each draw points the instance attributes at its first one.
void MeshLibrary::PointInstancesAt(uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, _instances.id());
  const size_t base = static_cast<size_t>(first) * sizeof(MeshInstance);
  const GLsizei stride = sizeof(MeshInstance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kModelLocation + c, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(kNormalLocation + c, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
  glVertexAttribPointer(kColorLocation, 4, GL_FLOAT, GL_FALSE, stride,
                        Offset(base + offsetof(MeshInstance, color)));
}

void MeshLibrary::Draw(PrimitiveMesh mesh, uint32_t first, uint32_t count) {
  DrawInstances(_meshes[static_cast<size_t>(mesh)], first, count);
}

void MeshLibrary::DrawCoarse(PrimitiveMesh mesh, uint32_t first, uint32_t count) {
  DrawInstances(_coarseMeshes[static_cast<size_t>(mesh)], first, count);
}

void MeshLibrary::DrawInstances(Gpu& gpu, uint32_t first, uint32_t count) {
  if (count == 0) return;
  glBindVertexArray(gpu.vao.id());
  // Has to follow the vertex array binding, since the pointers are stored in whichever vertex
  // array is bound.
  PointInstancesAt(first);
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
}

}  // namespace kb::render
