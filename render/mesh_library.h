#pragma once
// The GPU copies of the built-in meshes, built once, and the one instance buffer that every
// instanced draw of a frame reads from.
#include <array>
#include <vector>

#include "render/draw_list.h"
#include "render/gl_objects.h"
#include "render/mesh_data.h"

namespace kb::render {

class MeshLibrary {
 public:
  MeshLibrary();

  // Uploads the frame's instances, once, before any Draw: `items[order[0]]`, `items[order[1]]`...
  void UploadInstances(const std::vector<MeshItem>& items, const std::vector<uint32_t>& order);
  // Draws `count` instances of `mesh` starting at instance `first` of the upload.
  void Draw(PrimitiveMesh mesh, uint32_t first, uint32_t count);
  // The same with round meshes cut as kCoarseRoundness says: the shadow map's, and small
  // round meshes in view.
  void DrawCoarse(PrimitiveMesh mesh, uint32_t first, uint32_t count);

 private:
  struct Gpu {
    VertexArray vao;
    Buffer vertices;
    Buffer indices;
    GLsizei indexCount = 0;
  };
  static Gpu Upload(const IndexedMesh& mesh);
  void PointInstancesAt(uint32_t first);
  void DrawInstances(Gpu& gpu, uint32_t first, uint32_t count);

  std::array<Gpu, 5> _meshes, _coarseMeshes;
  Buffer _instances;
  std::vector<MeshInstance> _staging;
  size_t _capacity = 0;
};

}  // namespace kb::render
