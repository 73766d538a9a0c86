#pragma once
// Draws the 3D scene of a draw list: the shadow map from the sun, the sky, then the lit meshes
// (opaque, then blended far to near), one instanced draw call per batch, leaving out what each
// pass cannot see.
#include "render/culling.h"
#include "render/draw_list.h"
#include "render/gl_objects.h"
#include "render/mesh_library.h"
#include "render/scene_look.h"
#include "render/texture_cache.h"

namespace kb {
class AssetDatabase;
}

namespace kb::render {

struct Viewport {
  int width = 1;
  int height = 1;
};

class SceneRenderer {
 public:
  static constexpr int kShadowMapSize = 1024;

  // Material textures come from the renderer's one texture cache.
  explicit SceneRenderer(TextureCache& textures);
  // Draws into `target` (0: the window's), leaving it bound and depth testing on for the world
  // passes after it.
  void Draw(const DrawList& list, AssetDatabase& assets, Viewport viewport, GLuint target = 0);
  // The world's view-projection of the last Draw (world text, particles and marks use it).
  const Matrix4x4& viewProjection() const { return _viewProjection; }
  int lastDrawCalls() const { return _drawCalls; }

 private:
  void ShadowPass();
  void SkyPass(const SceneLook& look);
  void LitPass(const View& view, const SceneLook& look, AssetDatabase& assets);

  TextureCache& _textures;
  MeshLibrary _meshes;
  ShaderProgram _lit, _shadow, _sky;
  VertexArray _emptyVao;  // the sky's triangle has no vertex data
  Texture _shadowMap;
  Framebuffer _shadowFramebuffer;
  Matrix4x4 _viewProjection, _lightViewProjection;
  bool _shadowsDrawn = false;
  std::vector<uint32_t> _instanceOrder;  // the lit pass's instances, then the shadow pass's
  std::vector<PassRun> _litRuns, _shadowRuns;
  Viewport _viewport;
  int _drawCalls = 0;
};

}  // namespace kb::render
