#pragma once
// Coloured, optionally textured quads collected on the CPU and drawn in as few calls as their
// textures allow: world text, particles, impact marks and the whole interface go through it.
// Each vertex carries its quad's mode, so only a change of texture starts a new draw call (plain
// colour quads join whatever call they fall in): every call is a change of the GL's state, which
// software GL pays dearly for.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "render/gl_objects.h"

namespace kb::render {

// Rounded: the colour alone inside a rectangle with rounded corners, its edge smoothed over a
// pixel (the rectangle's half size and corner radius ride along in `shape`).
enum class QuadMode { Solid = 0, Glyph = 1, Rgba = 2, Rounded = 3 };

struct QuadVertex {
  float position[3];
  float uv[2];
  float color[4];
  int32_t mode;    // a QuadMode
  float shape[3];  // Rounded: half width, half height, corner radius, in pixels
};

class QuadBatch {
 public:
  QuadBatch();

  // Corners counter-clockwise from the bottom left; uv (u0, v0) at the first corner.
  void Add(QuadMode mode, GLuint texture, const Vector3 corners[4], float u0, float v0, float u1, float v1,
           Color color);
  // An unturned screen rectangle of halfWidth x halfHeight pixels with corners of `radius`;
  // the uv span is the part of it the corners cover (1 for all of it, less when clipped).
  void AddRounded(const Vector3 corners[4], float u0, float v0, float u1, float v1, Color color,
                  float halfWidth, float halfHeight, float radius);
  // Draws everything added, with `matrix` taking positions to clip space, then empties.
  void Flush(const Matrix4x4& matrix);
  bool empty() const { return _vertices.empty(); }
  // What is waiting to be drawn, six vertices a quad.
  const std::vector<QuadVertex>& vertices() const { return _vertices; }
  int lastDrawCalls() const { return _drawCalls; }

 private:
  struct Run {
    GLuint texture;  // 0 while the run holds only plain colour quads
    size_t firstVertex;
    size_t vertexCount;
  };
  void Push(QuadMode mode, GLuint texture, const Vector3 corners[4], const float uv[4], Color color,
            const float shape[3]);

  ShaderProgram _program;
  VertexArray _vao;
  Buffer _buffer;
  size_t _capacity = 0;
  std::vector<QuadVertex> _vertices;
  std::vector<Run> _runs;
  int _drawCalls = 0;
};

}  // namespace kb::render
