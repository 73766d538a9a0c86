/*
 * Turns the physics view list into one batch of coloured line vertices and draws it with a single
 * GL call. The constructor builds the shader, vertex array and buffer and fixes the vertex layout
 * once, so it needs a current GL context. Each Draw empties _vertices, lets Add and AddCross
 * refill it, then uploads the whole vector and draws it two vertices to a line.
 */
#include "devtools/line_drawer.h"

#include <cstddef>

#include "platform/engine/camera.h"

namespace kb::devtools {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// Half lengths: AddCross goes this far to either side, so a contact's lines are 0.12 long and a
// hit's 0.24.
constexpr float kContactCross = 0.06f;
constexpr float kHitCross = 0.12f;

}  // namespace

LineDrawer::LineDrawer()
    : _program(render::ShaderProgram::Build("physics view lines", kVertex, kFragment)),
      _vao(render::MakeVertexArray()),
      _vbo(render::MakeBuffer()) {
  glBindVertexArray(_vao.id());
  // Must be bound before glVertexAttribPointer, which records the bound buffer in the vertex array
  // along with the layout.
  glBindBuffer(GL_ARRAY_BUFFER, _vbo.id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
}

void LineDrawer::Add(Vector3 from, Vector3 to, LineColor c) {
  _vertices.push_back({from.x, from.y, from.z, c.r, c.g, c.b, c.a});
  _vertices.push_back({to.x, to.y, to.z, c.r, c.g, c.b, c.a});
}

void LineDrawer::AddCross(Vector3 at, float size, LineColor color) {
  Add(at - Vector3{size, 0, 0}, at + Vector3{size, 0, 0}, color);
  Add(at - Vector3{0, size, 0}, at + Vector3{0, size, 0}, color);
  Add(at - Vector3{0, 0, size}, at + Vector3{0, 0, size}, color);
}

void LineDrawer::Draw(const PhysicsViewList& list, int width, int height) {
  Camera* camera = Camera::main();
  if (!camera) return;
  _vertices.clear();
  for (const Outline& outline : list.outlines)
    for (const Segment& s : outline.segments) Add(s.from, s.to, outline.color);
  for (const Vector3 p : list.contacts) AddCross(p, kContactCross, ContactColor());
  for (const GunRay& ray : list.rays) {
    Add(ray.from, ray.to, ray.color);
    if (ray.hit) AddCross(ray.to, kHitCross, ray.color);
  }
  if (_vertices.empty()) return;
  const Matrix4x4 matrix = camera->projectionMatrix() * camera->worldToCameraMatrix();
  // Read before the test is turned off, so that it comes back on only for a caller that had it on.
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, width, height);
  _program.Use();
  glUniformMatrix4fv(_program.Uniform("uMatrix"), 1, GL_FALSE, &matrix.m[0][0]);
  glBindVertexArray(_vao.id());
  // Binding the vertex array does not restore the GL_ARRAY_BUFFER binding that glBufferData writes
  // through.
  glBindBuffer(GL_ARRAY_BUFFER, _vbo.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(_vertices.size()));
  glBindVertexArray(0);
  if (depth) glEnable(GL_DEPTH_TEST);
}

}  // namespace kb::devtools
