#pragma once
// The window's drawing, as an engine system: at the frame loop's render step it gathers the
// frame's draw list from the scene and draws it: shadow map, sky, lit meshes, world text, then
// the interface. The engine never waits on it; the presenter swaps the finished frame.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/engine_core.h"
#include "render/draw_list.h"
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
  // Needs the window's GL context current. Throws std::runtime_error (shader, font) with a
  // message naming what is wrong.
  Renderer(Engine& engine, std::filesystem::path fontFile);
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
  // The platform's short notice over everything, for `seconds` of real time.
  void ShowToast(std::string_view message, float seconds);
  const ToastOverlay& toast() const { return _toast; }

  void Render() override;
  void DrawFrame();

  const DrawList& drawList() const { return _list; }
  const UIRenderer& interface() const { return _ui; }
  const FrameStats& stats() const { return _stats; }

 private:
  void DrawWorldText();
  void DrawParticles();
  Vector3 ShakeOffset();

  Engine& _engine;
  Viewport _viewport;
  bool _drawing = true;
  DrawList _list;
  TextureCache _textures;  // before the passes that use it
  SceneRenderer _scene;
  QuadBatch _quads;
  TextRenderer _text;
  Texture _particleTexture;
  UIRenderer _ui;
  ToastOverlay _toast;
  std::unique_ptr<SoundPlayer> _sounds;
  FrameStats _stats;
  double _shakeUntil = 0, _shakeSeconds = 0;
  float _shakeStrength = 0;
};

}  // namespace kb::render
