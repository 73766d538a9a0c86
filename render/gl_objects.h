#pragma once
// Owners of OpenGL objects: each deletes its object when it goes, moves but never copies.
// They must live and die while the window's context is current.
#include <string>
#include <string_view>
#include <utility>

#include "render/gl.h"

namespace kb::render {

template <void (*Delete)(GLuint)>
class GlHandle {
 public:
  GlHandle() = default;
  explicit GlHandle(GLuint id) : _id(id) {}
  GlHandle(GlHandle&& o) noexcept : _id(std::exchange(o._id, 0)) {}
  GlHandle& operator=(GlHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      _id = std::exchange(o._id, 0);
    }
    return *this;
  }
  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;
  ~GlHandle() { Reset(); }
  GLuint id() const { return _id; }
  explicit operator bool() const { return _id != 0; }
  void Reset() {
    if (_id) Delete(_id);
    _id = 0;
  }

 private:
  GLuint _id = 0;
};

namespace gl_delete {
void Buffer(GLuint id);
void VertexArray(GLuint id);
void Texture(GLuint id);
void Framebuffer(GLuint id);
void Renderbuffer(GLuint id);
void Program(GLuint id);
}  // namespace gl_delete

using Buffer = GlHandle<gl_delete::Buffer>;
using VertexArray = GlHandle<gl_delete::VertexArray>;
using Texture = GlHandle<gl_delete::Texture>;
using Framebuffer = GlHandle<gl_delete::Framebuffer>;
using Renderbuffer = GlHandle<gl_delete::Renderbuffer>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
Texture MakeTexture();
Framebuffer MakeFramebuffer();
Renderbuffer MakeRenderbuffer();

// A linked vertex + fragment program. Build throws std::runtime_error with the compiler's log,
// naming the program, so a broken shader stops the window at start-up with a readable line.
class ShaderProgram {
 public:
  static ShaderProgram Build(std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource);
  GLuint id() const { return _program.id(); }
  void Use() const { glUseProgram(_program.id()); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(_program.id(), name); }

 private:
  GlHandle<gl_delete::Program> _program;
};

}  // namespace kb::render
