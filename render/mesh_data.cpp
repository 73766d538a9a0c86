#include "render/mesh_data.h"

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace kb::render {
namespace {

constexpr float kPi = 3.14159265358979f;

struct V3 {
  float x, y, z;
};

Vertex MakeVertex(V3 p, V3 n, float u, float v) {
  return Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}};
}

// Two triangles a b c, a c d of a face whose corners run counter-clockwise seen from outside.
void AddQuad(std::vector<Vertex>& out, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  for (const Vertex* v : {&a, &b, &c, &a, &c, &d}) out.push_back(*v);
}

void AddCube(std::vector<Vertex>& out) {
  // Each face: its normal and two in-face axes u, v with u x v = n, so corners -u-v, +u-v, +u+v,
  // -u+v run counter-clockwise seen from outside.
  struct Face {
    V3 n, u, v;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Face& f : faces) {
    auto corner = [&](float su, float sv, float tu, float tv) {
      V3 p{0.5f * (f.n.x + su * f.u.x + sv * f.v.x), 0.5f * (f.n.y + su * f.u.y + sv * f.v.y),
           0.5f * (f.n.z + su * f.u.z + sv * f.v.z)};
      return MakeVertex(p, f.n, tu, tv);
    };
    AddQuad(out, corner(-1, -1, 0, 0), corner(1, -1, 1, 0), corner(1, 1, 1, 1), corner(-1, 1, 0, 1));
  }
}

void AddPlane(std::vector<Vertex>& out) {
  const V3 up{0, 1, 0};
  AddQuad(out, MakeVertex({-0.5f, 0, -0.5f}, up, 0, 0), MakeVertex({-0.5f, 0, 0.5f}, up, 0, 1),
          MakeVertex({0.5f, 0, 0.5f}, up, 1, 1), MakeVertex({0.5f, 0, -0.5f}, up, 1, 0));
}

// Point on a ring at angle index i (counter-clockwise seen from +y is decreasing angle in this
// x/z layout, so the order below is chosen for outward winding).
V3 Around(int i, int segments, float radius, float y) {
  const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
  return {radius * std::cos(a), y, radius * std::sin(a)};
}

// A band of the surface of revolution between heights of two profile points; the normals come
// from the profile (nr outwards, ny up) of each.
void AddBand(std::vector<Vertex>& out, int segments, float r0, float y0, float nr0, float ny0, float v0,
             float r1, float y1, float nr1, float ny1, float v1) {
  for (int i = 0; i < segments; ++i) {
    auto at = [&](int k, float r, float y, float nr, float ny, float v) {
      V3 p = Around(k, segments, r, y);
      V3 n = Around(k, segments, nr, ny);
      return MakeVertex(p, n, static_cast<float>(k) / static_cast<float>(segments), v);
    };
    // Seen from outside, going up the profile and round with decreasing angle is counter-clockwise.
    AddQuad(out, at(i + 1, r0, y0, nr0, ny0, v0), at(i, r0, y0, nr0, ny0, v0), at(i, r1, y1, nr1, ny1, v1),
            at(i + 1, r1, y1, nr1, ny1, v1));
  }
}

void AddDisc(std::vector<Vertex>& out, int segments, float radius, float y, bool facingUp) {
  const V3 n{0, facingUp ? 1.0f : -1.0f, 0};
  const Vertex centre = MakeVertex({0, y, 0}, n, 0.5f, 0.5f);
  for (int i = 0; i < segments; ++i) {
    V3 a = Around(i, segments, radius, y), b = Around(i + 1, segments, radius, y);
    const Vertex va = MakeVertex(a, n, 0.5f + a.x, 0.5f + a.z), vb = MakeVertex(b, n, 0.5f + b.x, 0.5f + b.z);
    if (facingUp)
      for (const Vertex* v : {&centre, &vb, &va}) out.push_back(*v);
    else
      for (const Vertex* v : {&centre, &va, &vb}) out.push_back(*v);
  }
}

// Rings of a half sphere of radius r centred at height cy, from latitude lat0 to lat1 (radians,
// -pi/2 at the bottom pole).
void AddSphereRings(std::vector<Vertex>& out, int segments, float r, float cy, float lat0, float lat1,
                    int rings) {
  for (int k = 0; k < rings; ++k) {
    const float a0 = lat0 + (lat1 - lat0) * static_cast<float>(k) / rings;
    const float a1 = lat0 + (lat1 - lat0) * static_cast<float>(k + 1) / rings;
    AddBand(out, segments, r * std::cos(a0), cy + r * std::sin(a0), std::cos(a0), std::sin(a0),
            0.5f + std::sin(a0) * 0.5f, r * std::cos(a1), cy + r * std::sin(a1), std::cos(a1), std::sin(a1),
            0.5f + std::sin(a1) * 0.5f);
  }
}

// The pole rings of a sphere or capsule give triangles with two corners at the pole.
void DropDegenerate(std::vector<Vertex>& out) {
  std::vector<Vertex> kept;
  kept.reserve(out.size());
  for (size_t i = 0; i + 2 < out.size(); i += 3) {
    const float* a = out[i].position;
    const float* b = out[i + 1].position;
    const float* c = out[i + 2].position;
    const V3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    if (n.x * n.x + n.y * n.y + n.z * n.z > 1e-12f)
      for (size_t k = i; k < i + 3; ++k) kept.push_back(out[k]);
  }
  out.swap(kept);
}

}  // namespace

std::vector<Vertex> BuildPrimitive(PrimitiveMesh mesh, Roundness round) {
  const int segments = round.segments, rings = round.rings;
  std::vector<Vertex> out;
  switch (mesh) {
    case PrimitiveMesh::Cube:
      AddCube(out);
      break;
    case PrimitiveMesh::Plane:
      AddPlane(out);
      break;
    case PrimitiveMesh::Sphere:
      AddSphereRings(out, segments, 0.5f, 0.0f, -kPi / 2, kPi / 2, rings);
      break;
    case PrimitiveMesh::Cylinder:
      AddBand(out, segments, 0.5f, -0.5f, 1, 0, 0, 0.5f, 0.5f, 1, 0, 1);
      AddDisc(out, segments, 0.5f, 0.5f, true);
      AddDisc(out, segments, 0.5f, -0.5f, false);
      break;
    case PrimitiveMesh::Capsule:
      AddSphereRings(out, segments, 0.5f, -0.5f, -kPi / 2, 0, rings / 2);
      AddBand(out, segments, 0.5f, -0.5f, 1, 0, 0.25f, 0.5f, 0.5f, 1, 0, 0.75f);
      AddSphereRings(out, segments, 0.5f, 0.5f, 0, kPi / 2, rings / 2);
      break;
  }
  DropDegenerate(out);
  return out;
}

IndexedMesh Index(const std::vector<Vertex>& triangles) {
  IndexedMesh out;
  std::map<std::string, uint16_t> seen;
  out.indices.reserve(triangles.size());
  for (const Vertex& v : triangles) {
    std::string key(sizeof(Vertex), '\0');
    std::memcpy(key.data(), &v, sizeof(Vertex));
    auto [at, added] = seen.emplace(key, static_cast<uint16_t>(out.vertices.size()));
    if (added) {
      if (out.vertices.size() >= 0xFFFF) throw std::length_error("a built-in mesh has too many vertices");
      out.vertices.push_back(v);
    }
    out.indices.push_back(at->second);
  }
  return out;
}

std::vector<Vertex> BuildQuad() {
  std::vector<Vertex> out;
  const V3 n{0, 0, -1};
  // Corners chosen so the face's outward side is -z.
  AddQuad(out, MakeVertex({0.5f, -0.5f, 0}, n, 1, 0), MakeVertex({-0.5f, -0.5f, 0}, n, 0, 0),
          MakeVertex({-0.5f, 0.5f, 0}, n, 0, 1), MakeVertex({0.5f, 0.5f, 0}, n, 1, 1));
  return out;
}

}  // namespace kb::render
