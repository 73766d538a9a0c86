/*
 * GLSL sources for the scene and for flat quads, kept as strings and compiled elsewhere. The
 * shadow pair fills a depth map that the lit pair then samples, so both must place a vertex with
 * the same light matrix. Lighting is worked out in linear light and turned into display colours at
 * the end of the lit shader, while the sky and quad shaders write their colours without
 * conversion.
 */
#include "render/shaders.h"

namespace kb::render::shaders {

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;  // the material's colour, already in linear light
out vec4 vLightClip;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vUv = aUv;
  // Once a vertex, not once a pixel: a power of a product is the product of the powers.
  vColor = vec4(pow(iColor.rgb, vec3(2.2)), iColor.a);
  vLightClip = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightClip;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform bool uShadows;
uniform sampler2D uTexture;
uniform bool uTextured;
out vec4 fragColor;

vec3 ToLinear(vec3 c) { return pow(c, vec3(2.2)); }
vec3 ToDisplay(vec3 c) { return pow(c, vec3(1.0 / 2.2)); }

float SunVisibility(float facing) {
  if (!uShadows) return 1.0;
  vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Steeper surfaces need more bias against self-shadowing stripes.
  float bias = mix(0.0035, 0.0008, facing);
  // Four filtered looks half a texel apart: each compares a 2 x 2 block, together a 3 x 3
  // spread as soft as nine single looks, at less than half the lookups.
  float sum = 0.0;
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y)
      sum += texture(uShadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * uShadowTexel, p.z - bias));
  return sum * 0.25;
}

void main() {
  vec4 base = vColor;
  if (uTextured) {
    vec4 texel = texture(uTexture, vUv);
    base *= vec4(ToLinear(texel.rgb), texel.a);
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 albedo = base.rgb;
  float facing = max(dot(n, uToSun), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 viewDir = normalize(uCameraPosition - vWorld);
  // A faint rim keeps dark shapes apart from a dark background.
  float edge = 1.0 - max(dot(n, viewDir), 0.0);
  float rim = edge * edge * edge * 0.25;
  vec3 lit = albedo * (ambient + uSunColor * facing * SunVisibility(facing)) + rim * ambient;
  float fog = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vec3 color = mix(ToDisplay(lit), uFogColor, fog * fog);
  fragColor = vec4(color, base.a);
}
)";

// Position and model matrix sit at the same locations as in the lit shader, so the same mesh and
// instance layout serves both passes.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * iModel * vec4(aPosition, 1.0); }
)";

// Empty because the depth is written without it, and the shadow framebuffer has no colour to fill.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// One oversized triangle made from the vertex number alone: 0, 1 and 2 give the corners (-1, -1),
// (3, -1) and (-1, 3), which cover the whole screen. Its depth equals the cleared value of 1, so
// it passes only under GL_LEQUAL.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(corner, -1.0, 1.0);
  vDirection = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(corner, 1.0, 1.0);  // the far end: behind every mesh
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 fragColor;
void main() {
  float up = normalize(vDirection).y;
  vec3 color = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uBelow, min(-up * 4.0, 1.0));
  fragColor = vec4(color, 1.0);
}
)";

// Mode and shape are flat: integers cannot be interpolated, and each quad needs one value
// throughout. For rounded rectangles aShape holds half the width, half the height and the corner
// radius in pixels, with aUv running 0 to 1 across. With (50, 20, 8), the middle of the right edge
// has distance 0 and so half the alpha.
const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in int aMode;
layout(location = 4) in vec3 aShape;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
flat out vec3 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  vShape = aShape;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Mode 0: the colour alone; 1: the colour times a glyph coverage (red channel); 2: the colour
// times an RGBA texture; 3: the colour inside a rounded rectangle, whose signed distance in
// pixels smooths its edge over one pixel.
const char* const kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
flat in vec3 vShape;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (vMode == 1) c.a *= texture(uTexture, vUv).r;
  else if (vMode == 2) c *= texture(uTexture, vUv);
  else if (vMode == 3) {
    vec2 p = (vUv - 0.5) * 2.0 * vShape.xy;
    vec2 q = abs(p) - (vShape.xy - vShape.z);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

}  // namespace kb::render::shaders
