/*
 * Opens an offscreen GL window, starts a headless game and builds a renderer over that game's
 * engine, so a test can step a scene and turn it into pixels. Stepping the game draws nothing;
 * Draw renders one frame and reads it back. The static helpers place a camera, a mesh or a sun in
 * the scene, and PixelAt reads the resulting picture by rows counted from the bottom.
 */
#include "render/offscreen_renderer.h"

#include "render/glyph_atlas.h"

namespace kb::test {

OffscreenRenderer::OffscreenRenderer(int multisamples) {
  render::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.offscreen = true;
  options.vsync = false;
  std::string error;
  _window = render::Window::Open(options, &error);
  if (!_window) throw std::runtime_error("no offscreen GL context: " + error);
  const std::filesystem::path font = render::FindFont(&error);
  if (font.empty()) throw std::runtime_error(error);
  _game = std::make_unique<HeadlessGame>();
  Screen::SetSize(kWidth, kHeight);
  _renderer = std::make_unique<render::Renderer>(_game->engine(), font, multisamples);
  _renderer->SetViewport({kWidth, kHeight});
  // Drawn only when asked, as a screenshot run does: stepping the game draws nothing.
  _renderer->SetDrawing(false);
}

// The renderer goes first because it was built on the game's engine and the window's context. Left
// to the member order, the window would close before the game is destroyed.
OffscreenRenderer::~OffscreenRenderer() {
  _game->Quit();
  _renderer.reset();
  _game.reset();
  _window.reset();
}

render::PixelImage OffscreenRenderer::Draw() {
  _renderer->SetViewport({Screen::width(), Screen::height()});
  _renderer->DrawFrame();
  return render::ReadFramebuffer(Screen::width(), Screen::height());
}

Camera& OffscreenRenderer::AddCamera(Vector3 position, float pitch, Color background) {
  GameObject& go = GameObject::Create("Main Camera");
  go.SetTag("MainCamera");
  go.transform().SetPosition(position);
  go.transform().SetEulerAngles({pitch, 0, 0});
  Camera& camera = go.AddComponent<Camera>();
  camera.backgroundColor = background;
  return camera;
}

GameObject& OffscreenRenderer::AddMesh(const char* name, PrimitiveMesh mesh, Vector3 position, Vector3 scale,
                                       Color color) {
  GameObject& go = GameObject::Create(name);
  go.transform().SetPosition(position);
  go.transform().SetLocalScale(scale);
  MeshRenderer& renderer = go.AddComponent<MeshRenderer>();
  renderer.mesh = mesh;
  renderer.materials = {Material{color, ""}};
  return go;
}

Light& OffscreenRenderer::AddSun(Vector3 eulerDegrees) {
  GameObject& go = GameObject::Create("Sun");
  go.transform().SetEulerAngles(eulerDegrees);
  return go.AddComponent<Light>();
}

Rgb PixelAt(const render::PixelImage& image, int x, int yFromBottom) {
  // Image rows count from the top, so in a 480-row picture yFromBottom 0 reads row 479.
  const unsigned char* p = image.At(x, image.height - 1 - yFromBottom);
  return {p[0], p[1], p[2]};
}

}  // namespace kb::test
