#pragma once
// Draws the physics view's lines over the finished frame, through the main camera, ahead of
// everything (no depth test): a collider behind a wall is still seen. Lives and dies with the
// window's GL context.
#include <vector>

#include "devtools/physics_view.h"
#include "render/gl_objects.h"

namespace kb::devtools {

class LineDrawer {
 public:
  LineDrawer();
  // Draws `list` into the current framebuffer, `width` x `height` pixels; nothing without a
  // main camera.
  void Draw(const PhysicsViewList& list, int width, int height);

 private:
  struct Vertex {
    float x, y, z;
    float r, g, b, a;
  };
  void Add(Vector3 from, Vector3 to, LineColor color);
  void AddCross(Vector3 at, float size, LineColor color);

  render::ShaderProgram _program;
  render::VertexArray _vao;
  render::Buffer _vbo;
  std::vector<Vertex> _vertices;  // kept between frames: no new storage once grown
};

}  // namespace kb::devtools
