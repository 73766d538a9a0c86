#include "render/renderer.h"

#include <cmath>

namespace kb::render {

Renderer::Renderer(Engine& engine, std::filesystem::path fontFile)
    : _engine(engine), _text(std::move(fontFile)) {
  _engine.AddSystem(this);
}

Renderer::~Renderer() {
  _engine.RemoveSystem(this);
}

void Renderer::Shake(float seconds, float strength) {
  const double now = _engine.clock().realtime;
  _shakeSeconds = seconds;
  _shakeUntil = now + seconds;
  _shakeStrength = strength;
}

// A decaying wobble in real time, so slow motion does not stretch it.
Vector3 Renderer::ShakeOffset() {
  const double now = _engine.clock().realtime;
  if (now >= _shakeUntil || _shakeSeconds <= 0) return {};
  const float left = static_cast<float>((_shakeUntil - now) / _shakeSeconds);
  const float t = static_cast<float>(now) * 70.0f;
  const float a = _shakeStrength * left;
  return {a * std::sin(t), a * std::cos(t * 1.3f) * 0.6f, 0};
}

void Renderer::Render() {
  if (_drawing) DrawFrame();
}

void Renderer::DrawFrame() {
  _list.Gather(_engine);
  const Vector3 shake = ShakeOffset();
  if (shake.sqrMagnitude() > 0) _list.OffsetView(shake);
  _scene.Draw(_list, _engine.assets(), _viewport);
  _stats.drawCalls = _scene.lastDrawCalls();
  _stats.meshInstances = static_cast<int>(_list.items().size());
  _stats.textLabels = static_cast<int>(_list.texts().size());
  if (_list.view().hasCamera) DrawWorldText();
}

void Renderer::DrawWorldText() {
  if (_list.texts().empty()) return;
  for (const TextItem& label : _list.texts()) _text.AddWorldLabel(_quads, label);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Labels sit on their block's face: pulled towards the camera so the face does not cover them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.0f, -8.0f);
  _quads.Flush(_scene.viewProjection());
  _stats.drawCalls += _quads.lastDrawCalls();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
}

}  // namespace kb::render
