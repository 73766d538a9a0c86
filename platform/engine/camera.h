#pragma once
// Perspective camera. The main camera is the first active camera on an object tagged "MainCamera".
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

class Camera final : public Component {
  KB_COMPONENT(Camera)

 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  // The screen shape (width / height) the view is framed for; 0: none. On a narrower screen the
  // sideways field that fieldOfView gives at this shape is kept and the vertical one widens, so
  // a tall phone sees above and below the framing rather than losing its sides. On this shape
  // and wider ones fieldOfView holds as it is.
  float fitWidthBelowAspect = 0.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

  static Camera* main();

  float aspect() const;  // screen width / height
  // The vertical field of view in degrees on this screen: fieldOfView, widened on a screen
  // narrower than fitWidthBelowAspect.
  float verticalFieldOfView() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;
  // x, y in 0..1 across the view (0,0 bottom left); z = distance in front of the camera
  // (negative behind it).
  Vector3 WorldToViewportPoint(Vector3 world) const;
  // Same in pixels of the screen; z unchanged.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;

 private:
  // Enabled cameras are listed with the engine, so main() need not search the scene.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace kb
