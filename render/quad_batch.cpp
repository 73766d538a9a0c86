/*
 * Collects quads as plain vertices and groups them into runs that share one texture, then uploads
 * the lot and draws each run with one call. Add and AddRounded both end in Push, which extends the
 * last run or opens a new one. Flush sets only the program, buffers and textures, so blending,
 * depth and culling are the caller's to set before it.
 */
#include "render/quad_batch.h"

#include <cstddef>

#include "render/shaders.h"

namespace kb::render {
namespace {

const void* Offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

}  // namespace

QuadBatch::QuadBatch()
    : _program(ShaderProgram::Build("quad", shaders::kQuadVertex, shaders::kQuadFragment)),
      _vao(MakeVertexArray()),
      _buffer(MakeBuffer()) {
  // The vertex array remembers the buffer bound at each pointer call, so the buffer must be bound
  // first; Flush then needs no pointers set again.
  glBindVertexArray(_vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, _buffer.id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribIPointer(3, 1, GL_INT, sizeof(QuadVertex), Offset(offsetof(QuadVertex, mode)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, shape)));
  glBindVertexArray(0);
  _vertices.reserve(6 * 512);
  _runs.reserve(64);
}

void QuadBatch::Add(QuadMode mode, GLuint texture, const Vector3 corners[4], float u0, float v0, float u1,
                    float v1, Color color) {
  const float uv[4] = {u0, v0, u1, v1};
  const float none[3] = {0, 0, 0};
  Push(mode, texture, corners, uv, color, none);
}

void QuadBatch::AddRounded(const Vector3 corners[4], float u0, float v0, float u1, float v1, Color color,
                           float halfWidth, float halfHeight, float radius) {
  const float uv[4] = {u0, v0, u1, v1};
  const float shape[3] = {halfWidth, halfHeight, radius};
  Push(QuadMode::Rounded, 0, corners, uv, color, shape);
}

void QuadBatch::Push(QuadMode mode, GLuint texture, const Vector3 corners[4], const float uv[4], Color color,
                     const float shape[3]) {
  if (mode == QuadMode::Solid || mode == QuadMode::Rounded) texture = 0;
  // A new run opens only when two real textures differ; a run still at 0 takes on the first real
  // one. Quads with textures 0, 5, 0, 7 give two runs: 18 vertices with texture 5, then 6 from
  // vertex 18 with texture 7.
  if (_runs.empty() || (texture != 0 && _runs.back().texture != 0 && _runs.back().texture != texture))
    _runs.push_back({texture, _vertices.size(), 0});
  else if (texture != 0)
    _runs.back().texture = texture;
  const float uvs[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    const Vector3& p = corners[i];
    _vertices.push_back({{p.x, p.y, p.z},
                         {uvs[i][0], uvs[i][1]},
                         {color.r, color.g, color.b, color.a},
                         static_cast<int32_t>(mode),
                         {shape[0], shape[1], shape[2]}});
  }
  _runs.back().vertexCount += 6;
}

void QuadBatch::Flush(const Matrix4x4& matrix) {
  // Reset before the early return, so an empty flush reports 0 calls, not the previous count.
  _drawCalls = 0;
  if (_vertices.empty()) return;
  glBindVertexArray(_vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, _buffer.id());
  const size_t bytes = _vertices.size() * sizeof(QuadVertex);
  // Doubling leaves room to grow: one quad is 6 x 52 = 312 bytes and reserves 624, so two quads
  // still fit.
  if (bytes > _capacity) _capacity = bytes * 2;
  // A fresh store each time (see the instance buffer): no waiting on draws still using the old.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
  _program.Use();
  glUniformMatrix4fv(_program.Uniform("uMatrix"), 1, GL_FALSE, &matrix.m[0][0]);
  glUniform1i(_program.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  // Runs are drawn in the order they were added, so later quads blend over earlier ones.
  for (const Run& run : _runs) {
    if (run.texture != 0) glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
    ++_drawCalls;
  }
  _vertices.clear();
  _runs.clear();
}

}  // namespace kb::render
