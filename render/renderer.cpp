#include "render/renderer.h"

#include <cmath>
#include <vector>

#include "platform/effects.h"

namespace kb::render {
namespace {

// A soft round spot: particles read as puffs and sparks rather than squares.
Texture MakeParticleTexture() {
  constexpr int kSize = 64;
  std::vector<unsigned char> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = r >= 1 ? 0.0f : std::pow(1.0f - r, 0.7f);
      unsigned char* p = &pixels[static_cast<size_t>(y * kSize + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(a * 255.0f);
    }
  return MakeRgbaTexture(kSize, kSize, pixels.data(), true);
}

}  // namespace

Renderer::Renderer(Engine& engine, std::filesystem::path fontFile)
    : _engine(engine),
      _scene(_textures),
      _text(std::move(fontFile)),
      _particleTexture(MakeParticleTexture()) {
  _engine.AddSystem(this);
}

void Renderer::SetAudio(Audio* audio) {
  _sounds = audio ? std::make_unique<SoundPlayer>(*audio) : nullptr;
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

void Renderer::ShowToast(std::string_view message, float seconds) {
  _toast.Show(message, seconds, _engine.clock().realtime);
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
  _stats.particles = 0;
  if (_list.view().hasCamera) {
    DrawParticles();
    DrawWorldText();
  }
  _ui.Draw(_engine, _quads, _text, _textures, _viewport);
  _toast.Draw(_quads, _text, _viewport, _engine.clock().realtime);
  _stats.interfaceItems = static_cast<int>(_ui.lastItems().size());
  _stats.drawCalls += _quads.lastDrawCalls();
  if (_sounds) _sounds->Update(_list.sounds());
}

// Camera-facing quads, blended over the scene, depth-tested against it but not writing depth.
void Renderer::DrawParticles() {
  if (_list.particles().empty()) return;
  const Matrix4x4& view = _list.view().viewMatrix;
  // The camera's right and up axes in the world: the rows of the view matrix's rotation.
  const Vector3 right{view.m[0][0], view.m[1][0], view.m[2][0]};
  const Vector3 up{view.m[0][1], view.m[1][1], view.m[2][1]};
  int count = 0;
  for (const ParticleSystem* effect : _list.particles())
    effect->ForEachParticle([&](const Particle& p) {
      const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
      const Vector3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                                  p.position - r + u};
      _quads.Add(QuadMode::Rgba, _particleTexture.id(), corners, 0, 0, 1, 1, p.color);
      ++count;
    });
  _stats.particles = count;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  _quads.Flush(_scene.viewProjection());
  _stats.drawCalls += _quads.lastDrawCalls();
  glDepthMask(GL_TRUE);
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
