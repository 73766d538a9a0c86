/*
 * Makes and deletes the OpenGL objects behind the owning handles, and builds shader programs. Each
 * Make function generates one name and wraps it at once, so the handle's destructor reaches the
 * matching gl_delete function. ShaderProgram::Build sends both stages through Compile, which
 * adapts the version line first, then links them; either step throws with the driver's log on
 * failure.
 */
#include "render/gl_objects.h"

#include <stdexcept>
#include <vector>

namespace kb::render {

namespace gl_delete {
void Buffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
void VertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
void Texture(GLuint id) {
  glDeleteTextures(1, &id);
}
void Framebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
void Renderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
void Program(GLuint id) {
  glDeleteProgram(id);
}
}  // namespace gl_delete

Buffer MakeBuffer() {
  // This only reserves a name; the buffer itself comes into being when the name is first bound.
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}
VertexArray MakeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}
Texture MakeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}
Framebuffer MakeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}

Renderbuffer MakeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the closing zero and is 0 when there is no log. One byte at least
  // keeps the text a valid empty string.
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return std::string(text.data());
}

// The sources are written for desktop GL 3.3; their version line is swapped for the one this
// build's GL wants (the browser's WebGL 2 takes the same source as GLSL ES 3.00).
std::string ForThisGl(std::string_view source) {
  const std::string_view desktop(kDesktopGlslVersion);
  // The version line must be the very first characters: a source with even a newline before it
  // passes through unchanged.
  if (source.substr(0, desktop.size()) != desktop) return std::string(source);
  return std::string(kGlslVersion) + std::string(source.substr(desktop.size()));
}

GLuint Compile(std::string_view name, GLenum stage, std::string_view source) {
  GLuint shader = glCreateShader(stage);
  const std::string versioned = ForThisGl(source);
  const char* text = versioned.data();
  const GLint length = static_cast<GLint>(versioned.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log is read before the delete, which would take it away with the shader.
    std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error(std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                             " shader does not compile: " + log);
  }
  return shader;
}

}  // namespace

ShaderProgram ShaderProgram::Build(std::string_view name, std::string_view vertexSource,
                                   std::string_view fragmentSource) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // vs is a bare id with no owner, so it has to be released by hand when the fragment stage
    // throws.
    glDeleteShader(vs);
    throw;
  }
  ShaderProgram out;
  // Owned from here on, so the throw after a failed link still deletes the program.
  out._program = GlHandle<gl_delete::Program>(glCreateProgram());
  glAttachShader(out.id(), vs);
  glAttachShader(out.id(), fs);
  glLinkProgram(out.id());
  // Attached shaders are only marked for deletion and go with the program. Doing this before the
  // link check covers the failing path too.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(out.id(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE)
    throw std::runtime_error(std::string(name) + " shader does not link: " + InfoLog(out.id(), true));
  return out;
}

}  // namespace kb::render
