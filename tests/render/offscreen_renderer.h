#pragma once
// A real renderer on SDL's offscreen driver (no display needed) over a headless game: build or
// load a scene, step it, draw a frame and read the picture back.
//
//   OffscreenRenderer view;                       // 270 x 480, the game's portrait shape
//   kb::GameObject::Create("Box").AddComponent<kb::MeshRenderer>();
//   const kb::render::PixelImage picture = view.Draw();
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "render/window.h"
#include "support/headless_game.h"

namespace kb::test {

class OffscreenRenderer {
 public:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 480;

  // `multisamples` per pixel for the frames (the game's default, or 0 for plain pixels).
  explicit OffscreenRenderer(int multisamples = render::Renderer::kMultisamples);
  ~OffscreenRenderer();

  HeadlessGame& game() { return *_game; }
  render::Renderer& renderer() { return *_renderer; }
  // Draws the scene as it is now and reads the frame back.
  render::PixelImage Draw();

  // A camera at `position` looking along +z, pitched down by `pitch` degrees, tagged MainCamera.
  static Camera& AddCamera(Vector3 position, float pitch, Color background = {0.35f, 0.6f, 0.9f, 1});
  static GameObject& AddMesh(const char* name, PrimitiveMesh mesh, Vector3 position, Vector3 scale,
                             Color color);
  static Light& AddSun(Vector3 eulerDegrees);

 private:
  std::unique_ptr<HeadlessGame> _game;
  std::unique_ptr<render::Window> _window;
  std::unique_ptr<render::Renderer> _renderer;
};

// Colour helpers for picture checks.
struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const render::PixelImage& image, int x, int yFromBottom);
// Share of pixels in the rectangle (bottom-left origin, inclusive-exclusive) for which pred holds.
template <class Pred>
double Share(const render::PixelImage& image, int x0, int y0, int x1, int y1, Pred pred) {
  int hits = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all)
      if (pred(PixelAt(image, x, y))) ++hits;
  return all ? static_cast<double>(hits) / all : 0.0;
}

}  // namespace kb::test
