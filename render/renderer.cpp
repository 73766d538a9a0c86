#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/effects.h"
#include "render/scene_look.h"

namespace kb::render {
namespace {

// A soft round spot: particles read as puffs and sparks rather than squares.
Texture MakeParticleTexture() {
  constexpr int kSize = 64;
  std::vector<unsigned char> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Samples at pixel centres, mapped to -1..1: column 0 gives about -0.98 and column 63 about
      // 0.98, so the spot is symmetric.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Outside the unit circle alpha is set to zero directly, because a fractional power of a
      // negative number is NaN. Halfway out, 0.5 to the power 0.7 gives about 0.62.
      const float a = r >= 1 ? 0.0f : std::pow(1.0f - r, 0.7f);
      unsigned char* p = &pixels[static_cast<size_t>(y * kSize + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(a * 255.0f);
    }
  return MakeRgbaTexture(kSize, kSize, pixels.data(), true);
}

// Clear in the middle, glowing towards every edge: the screen's rim when the gun drops.
Texture MakeEdgeTexture() {
  constexpr int kSize = 64;
  std::vector<unsigned char> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
      const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));  // 0 at the rim, 0.5 inside
      const float a = std::pow(std::max(0.0f, 1.0f - edge / 0.2f), 2.0f);
      unsigned char* p = &pixels[static_cast<size_t>(y * kSize + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(a * 255.0f);
    }
  return MakeRgbaTexture(kSize, kSize, pixels.data(), false);
}

void BlendOverScene() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

Renderer::Renderer(Engine& engine, std::filesystem::path fontFile, int multisamples)
    : _engine(engine),
      _target(multisamples),
      _scene(_textures),
      _text(std::move(fontFile)),
      _particleTexture(MakeParticleTexture()),
      _edgeTexture(MakeEdgeTexture()) {
  _engine.AddSystem(this);
  FeedbackCues::SetListener([this](const FeedbackCue& cue) { _effects.Start(cue); });
}

void Renderer::SetAudio(Audio* audio) {
  _sounds = audio ? std::make_unique<SoundPlayer>(*audio) : nullptr;
}

Renderer::~Renderer() {
  FeedbackCues::SetListener(nullptr);
  _engine.RemoveSystem(this);
}

void Renderer::Shake(float seconds, float strength) {
  // A new shake replaces a running one; the two do not add up.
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
  // Falls from 1 to 0 over the shake: with 0.1 s left of 0.5 s, the wobble has a fifth of its
  // strength. The check above also keeps this from dividing by zero.
  const float left = static_cast<float>((_shakeUntil - now) / _shakeSeconds);
  const float t = static_cast<float>(now) * 70.0f;
  const float a = _shakeStrength * left;
  return {a * std::sin(t), a * std::cos(t * 1.3f) * 0.6f, 0};
}

void Renderer::Render() {
  if (_drawing) DrawFrame();
}

void Renderer::DrawFrame() {
  const double now = _engine.clock().realtime;
  _list.Gather(_engine, _effects.Advance(now));
  const Vector3 shake = ShakeOffset();
  if (shake.sqrMagnitude() > 0) _list.OffsetView(shake);
  _effects.AddTo(_list, now, _viewport.width, _viewport.height);
  _scene.Draw(_list, _engine.assets(), _viewport, _target.Begin(_viewport.width, _viewport.height));
  _stats.drawCalls = _scene.lastDrawCalls();
  _stats.meshInstances = static_cast<int>(_list.items().size());
  _stats.textLabels = static_cast<int>(_list.texts().size());
  _stats.particles = 0;
  if (_list.view().hasCamera) {
    DrawSubjectMarks();
    DrawParticles();
    DrawWorldText();
  }
  DrawEdgeFlash();
  _ui.Draw(_engine, _quads, _text, _textures, _viewport);
  _toast.Draw(_quads, _text, _viewport, _engine.clock().realtime);
  _stats.interfaceItems = static_cast<int>(_ui.lastItems().size());
  _stats.drawCalls += _quads.lastDrawCalls();
  // The strike's burst and labels over the interface too: the reward panel opens at once.
  if (_list.view().hasCamera) DrawSparks();
  DrawRisingLabels();
  _target.End();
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
  // Depth writes go back on because the mask also applies to glClear, which would otherwise leave
  // old depth in place.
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

// The gun's height made readable: a soft contact shadow on what lies below it and a faint line
// down to it, depth-tested so the course in front still covers them.
void Renderer::DrawSubjectMarks() {
  const SubjectMarks& marks = _list.subjectMarks();
  if (!marks.hasSubject || !marks.hasGround) return;
  const Vector3 top = marks.position;
  const float height = std::max(0.0f, top.y - marks.groundY);
  const float y = marks.groundY + 0.03f;
  const float radius = 0.7f / (1.0f + height * 0.08f);
  const float shade = 0.55f / (1.0f + height * 0.12f);
  const Vector3 disc[4] = {{top.x - radius, y, top.z - radius},
                           {top.x + radius, y, top.z - radius},
                           {top.x + radius, y, top.z + radius},
                           {top.x - radius, y, top.z + radius}};
  _quads.Add(QuadMode::Rgba, _particleTexture.id(), disc, 0, 0, 1, 1, {0.02f, 0.03f, 0.08f, shade});
  if (height > 0.3f) {
    // A thin upright strip turned to the camera about the vertical.
    Vector3 side = Vector3::Cross(Vector3{0, 1, 0}, top - _list.view().position).normalized() * 0.025f;
    const Vector3 strip[4] = {{top.x - side.x, y, top.z - side.z},
                              {top.x + side.x, y, top.z + side.z},
                              {top.x + side.x, top.y, top.z + side.z},
                              {top.x - side.x, top.y, top.z - side.z}};
    _quads.Add(QuadMode::Solid, 0, strip, 0, 0, 1, 1, {1.0f, 1.0f, 1.0f, 0.35f});
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  BlendOverScene();
  _quads.Flush(_scene.viewProjection());
  _stats.drawCalls += _quads.lastDrawCalls();
  glDepthMask(GL_TRUE);
}

// Bursts show over everything, the interface included: the block they come from would hide half
// of them, the reward panel that opens at the strike the rest.
void Renderer::DrawSparks() {
  const std::vector<Spark>& sparks = _list.effects().sparks;
  if (sparks.empty()) return;
  const Matrix4x4& view = _list.view().viewMatrix;
  const Vector3 right{view.m[0][0], view.m[1][0], view.m[2][0]};
  const Vector3 up{view.m[0][1], view.m[1][1], view.m[2][1]};
  for (const Spark& spark : sparks) {
    const Vector3 r = right * (spark.size * 0.5f), u = up * (spark.size * 0.5f);
    const Vector3 corners[4] = {spark.position - r - u, spark.position + r - u, spark.position + r + u,
                                spark.position - r + u};
    _quads.Add(QuadMode::Rgba, _particleTexture.id(), corners, 0, 0, 1, 1, spark.color);
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  BlendOverScene();
  _quads.Flush(_scene.viewProjection());
  _stats.drawCalls += _quads.lastDrawCalls();
  glDepthMask(GL_TRUE);
}

void Renderer::DrawEdgeFlash() {
  const float flash = _list.effects().edgeFlash;
  if (flash <= 0) return;
  const float w = static_cast<float>(_viewport.width), h = static_cast<float>(_viewport.height);
  const Vector3 screen[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
  _quads.Add(QuadMode::Rgba, _edgeTexture.id(), screen, 0, 0, 1, 1, {1.0f, 0.08f, 0.05f, 0.8f * flash});
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  BlendOverScene();
  _quads.Flush(Orthographic(0, w, 0, h, -1, 1));
  _stats.drawCalls += _quads.lastDrawCalls();
  glDepthMask(GL_TRUE);
}

// "x5!" and "+10" over everything, the reward panel included: they are the moment's own news.
void Renderer::DrawRisingLabels() {
  const std::vector<ScreenLabel>& labels = _list.effects().labels;
  if (labels.empty()) return;
  for (const ScreenLabel& label : labels) {
    const float half = label.pixels * 0.5f;
    // A dark rim, so the label reads on the sky, the course and the panel alike.
    const Color dark{0.08f, 0.05f, 0.02f, label.color.a * 0.75f};
    const float box[4] = {label.x - 2000, label.y - half, label.x + 2000, label.y + half};
    _text.AddOutlinedScreenText(_quads, label.text, label.pixels, Align::Center, 0.5f, box, label.color, dark,
                                std::max(1.5f, label.pixels * 0.045f));
  }
  const float w = static_cast<float>(_viewport.width), h = static_cast<float>(_viewport.height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  BlendOverScene();
  _quads.Flush(Orthographic(0, w, 0, h, -1, 1));
  _stats.drawCalls += _quads.lastDrawCalls();
  glDepthMask(GL_TRUE);
}

}  // namespace kb::render
