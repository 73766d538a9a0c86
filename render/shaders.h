#pragma once
// GLSL sources of the renderer's programs (OpenGL 3.3 core).
namespace kb::render::shaders {

// Mesh instances: per-vertex position, normal, uv at 0..2; per-instance model matrix at 3..6,
// normal matrix at 7..9, colour at 10.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// A full-screen triangle with the sky gradient behind everything.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Coloured, textured quads (text, particles, marks, the interface): position, uv, colour.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

}  // namespace kb::render::shaders
