#pragma once
// The window's drawing, as an engine system: at the frame loop's render step it gathers the
// frame's draw list from the scene and draws it: shadow map, sky, lit meshes, world text, then
// the interface. The engine never waits on it; the presenter swaps the finished frame.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/engine_core.h"
#include "render/draw_list.h"
#include "render/feedback_effects.h"
#include "render/multisample_target.h"
#include "render/quad_batch.h"
#include "render/scene_renderer.h"
#include "render/sound_player.h"
#include "render/text_renderer.h"
#include "render/toast_overlay.h"
#include "render/ui_renderer.h"

namespace kb::render {

struct FrameStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int textLabels = 0;
  int particles = 0;
  int interfaceItems = 0;
};

class Renderer final : public EngineSystem {
 public:
  static constexpr int kMultisamples = 4;

  // Needs the window's GL context current. Throws std::runtime_error (shader, font) with a
  // message naming what is wrong.
  // `multisamples` per pixel for smooth edges where the window has none of its own (0: none).
  Renderer(Engine& engine, std::filesystem::path fontFile, int multisamples = kMultisamples);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The drawable's size in pixels, asked for at every frame.
  void SetViewport(Viewport viewport) { _viewport = viewport; }
  // Off: the render step draws nothing (a screenshot run draws only its last frame).
  void SetDrawing(bool on) { _drawing = on; }
  // A short shake of the view (the phone's vibration on a desktop): strength in metres.
  void Shake(float seconds, float strength);
  // Where the scene's sound sources play (none: silent). Sounds are read in the render step,
  // while the sources still exist.
  void SetAudio(Audio* audio);
  // Off: the looks of the moments of play (bursts, rising labels, the edge flash) are not drawn.
  void SetEffects(bool on) { _effects.SetEnabled(on); }
  const FeedbackEffects& effects() const { return _effects; }
  // The platform's short notice over everything, for `seconds` of real time.
  void ShowToast(std::string_view message, float seconds);
  const ToastOverlay& toast() const { return _toast; }

  void Render() override;
  void DrawFrame();

  const DrawList& drawList() const { return _list; }
  const UIRenderer& interface() const { return _ui; }
  const FrameStats& stats() const { return _stats; }
  // Samples per pixel of the frames drawn (0: plain pixels), once one is drawn.
  int multisamples() const { return _target.samples(); }

 private:
  void DrawWorldText();
  void DrawParticles();
  void DrawSubjectMarks();
  void DrawSparks();
  void DrawEdgeFlash();
  void DrawRisingLabels();
  Vector3 ShakeOffset();

  Engine& _engine;
  Viewport _viewport;
  bool _drawing = true;
  DrawList _list;
  MultisampleTarget _target;
  TextureCache _textures;  // before the passes that use it
  SceneRenderer _scene;
  QuadBatch _quads;
  TextRenderer _text;
  Texture _particleTexture;
  Texture _edgeTexture;
  FeedbackEffects _effects;
  UIRenderer _ui;
  ToastOverlay _toast;
  std::unique_ptr<SoundPlayer> _sounds;
  FrameStats _stats;
  double _shakeUntil = 0, _shakeSeconds = 0;
  float _shakeStrength = 0;
};

}  // namespace kb::render
