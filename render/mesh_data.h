#pragma once
// The built-in meshes as vertex lists (no GL here, so they can be checked without a window).
// Triangles wind counter-clockwise seen from outside (cross(b - a, c - a) points out); the
// sizes are those the looks header promises: unit cube, sphere and cylinder of diameter 1,
// capsule of diameter 1 and height 2, a 1 x 1 plane facing +y.
#include <cstdint>
#include <vector>

#include "platform/graphics/looks.h"

namespace kb::render {

struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// How finely the round meshes are cut: segments around the axis, rings from pole to pole.
struct Roundness {
  int segments = 20;
  int rings = 12;
};

// The coarse cut of the round meshes, for the shadow map and for small meshes in view: their
// outline moves by about a hundredth of their radius (a few millimetres for the thugs' limbs and
// heads), less than a shadow-map texel (about 5 cm) or a pixel on screen, for less than half the
// triangles, which software GL sets up one by one on the drawing thread.
inline constexpr Roundness kCoarseRoundness{12, 8};

// Unindexed triangle list, three vertices a triangle.
std::vector<Vertex> BuildPrimitive(PrimitiveMesh mesh, Roundness round = {});

// The same triangles with each distinct vertex stored once: far fewer vertices for the GL to
// shade (software GL shades vertices on the drawing thread).
struct IndexedMesh {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;  // three a triangle, in the list's order
};
IndexedMesh Index(const std::vector<Vertex>& triangles);

// The unit quad (two triangles, -0.5..0.5 in x and y, facing -z) that text, particles and marks
// are drawn on.
std::vector<Vertex> BuildQuad();

}  // namespace kb::render
