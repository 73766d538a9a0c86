#pragma once
// OpenGL for the renderer: 3.3 core through libepoxy on desktop, WebGL 2 (OpenGL ES 3.0) in the
// browser. The renderer keeps to what both have; the few differences are here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace kb::render {

// The first line the shader sources are written with; the browser's compiler is given its own.
inline constexpr const char* kDesktopGlslVersion = "#version 330 core";
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;";
#else
inline constexpr const char* kGlslVersion = kDesktopGlslVersion;
#endif

}  // namespace kb::render
