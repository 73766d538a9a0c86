#pragma once
// How the scene is lit and framed, worked out from the camera and the sun: the sky gradient,
// the fog, the ambient light and the region the shadow map covers. No GL: checked headless.
#include "platform/engine/math.h"
#include "render/draw_list.h"

namespace kb::render {

struct SceneLook {
  Vector3 zenith, horizon, below;  // sky, display colours
  Vector3 fogColor;                // display colour, the horizon's
  float fogStart = 40, fogEnd = 150;
  Vector3 skyAmbient, groundAmbient;  // linear light
  Vector3 sunLight;                   // linear light: colour x intensity
  Vector3 toSun;                      // unit, from surfaces towards the sun
};

SceneLook ComputeLook(const View& view, const Sun& sun);

// An orthographic box along the sun's direction around the part of the course in front of the
// camera, moved in whole shadow-map texels so shadows do not shimmer as the camera follows.
Matrix4x4 LightViewProjection(const View& view, const Sun& sun, int shadowMapSize);

Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

}  // namespace kb::render
