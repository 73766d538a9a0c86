#include "render/scene_renderer.h"

#include <stdexcept>

#include "render/shaders.h"

namespace kb::render {
namespace {

void SetVec3(GLint location, Vector3 v) {
  glUniform3f(location, v.x, v.y, v.z);
}

// GL_FALSE means no transposing: the sixteen floats must already lie column by column, as GLSL
// reads them.
void SetMatrix(GLint location, const Matrix4x4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}

}  // namespace

SceneRenderer::SceneRenderer(TextureCache& textures)
    : _textures(textures),
      _lit(ShaderProgram::Build("lit", shaders::kLitVertex, shaders::kLitFragment)),
      _shadow(ShaderProgram::Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment)),
      _sky(ShaderProgram::Build("sky", shaders::kSkyVertex, shaders::kSkyFragment)),
      _emptyVao(MakeVertexArray()),
      _shadowMap(MakeTexture()),
      _shadowFramebuffer(MakeFramebuffer()) {
  glBindTexture(GL_TEXTURE_2D, _shadowMap.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowMap.id(), 0);
  const GLenum noColour = GL_NONE;  // glDrawBuffer is not in WebGL 2; this form is in both
  glDrawBuffers(1, &noColour);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("the shadow map's framebuffer is incomplete on this GL driver");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::Draw(const DrawList& list, AssetDatabase& assets, Viewport viewport, GLuint target) {
  _viewport = viewport;
  _drawCalls = 0;
  const View& view = list.view();
  _viewProjection = view.projection * view.viewMatrix;
  const SceneLook look = ComputeLook(view, list.sun());
  _lightViewProjection = LightViewProjection(view, list.sun(), kShadowMapSize);
  _shadowsDrawn = list.sun().shadows && view.hasCamera;
  _instanceOrder.clear();
  SelectForPass(list, _viewProjection, PassKind::Lit, _instanceOrder, _litRuns);
  if (_shadowsDrawn)
    SelectForPass(list, _lightViewProjection, PassKind::Shadow, _instanceOrder, _shadowRuns);
  else
    _shadowRuns.clear();
  _meshes.UploadInstances(list.items(), _instanceOrder);

  // Both the camera's and the light's views mirror z, so outward faces wind clockwise on screen.
  glFrontFace(GL_CW);
  ShadowPass();

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, viewport.width, viewport.height);
  glClearColor(look.horizon.x, look.horizon.y, look.horizon.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view.hasCamera) return;
  LitPass(view, look, assets);
}

void SceneRenderer::ShadowPass() {
  if (!_shadowsDrawn) return;
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer.id());
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Back faces into the map: a lit surface never shadows itself.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  _shadow.Use();
  SetMatrix(_shadow.Uniform("uLightViewProjection"), _lightViewProjection);
  for (const PassRun& run : _shadowRuns) {
    _meshes.DrawCoarse(run.batch->mesh, run.first, run.count);
    ++_drawCalls;
  }
  glCullFace(GL_BACK);
}

// After the opaque meshes, behind them: only the pixels they leave uncovered are shaded (the sky
// sits at the far end of the depth range), which software GL pays for by the pixel.
void SceneRenderer::SkyPass(const SceneLook& look) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  _sky.Use();
  SetMatrix(_sky.Uniform("uInverseViewProjection"), _viewProjection.inverse());
  SetVec3(_sky.Uniform("uZenith"), look.zenith);
  SetVec3(_sky.Uniform("uHorizon"), look.horizon);
  SetVec3(_sky.Uniform("uBelow"), look.below);
  glBindVertexArray(_emptyVao.id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++_drawCalls;
  glDepthFunc(GL_LESS);
}

void SceneRenderer::LitPass(const View& view, const SceneLook& look, AssetDatabase& assets) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Planes are one-sided on purpose (ground, decals) but look wrong vanishing from below, so
  // their faces are kept and the shader turns the normal of a back face. Closed meshes seen from
  // outside skip their hidden back faces (see the runs).
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  bool culling = false;
  _lit.Use();
  SetMatrix(_lit.Uniform("uViewProjection"), _viewProjection);
  SetMatrix(_lit.Uniform("uLightViewProjection"), _lightViewProjection);
  SetVec3(_lit.Uniform("uToSun"), look.toSun);
  SetVec3(_lit.Uniform("uSunColor"), look.sunLight);
  SetVec3(_lit.Uniform("uSkyAmbient"), look.skyAmbient);
  SetVec3(_lit.Uniform("uGroundAmbient"), look.groundAmbient);
  SetVec3(_lit.Uniform("uCameraPosition"), view.position);
  SetVec3(_lit.Uniform("uFogColor"), look.fogColor);
  glUniform2f(_lit.Uniform("uFogRange"), look.fogStart, look.fogEnd);
  glUniform1i(_lit.Uniform("uShadows"), _shadowsDrawn ? 1 : 0);
  glUniform1f(_lit.Uniform("uShadowTexel"), 1.0f / kShadowMapSize);
  glUniform1i(_lit.Uniform("uShadowMap"), 1);
  glUniform1i(_lit.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowMap.id());
  glActiveTexture(GL_TEXTURE0);
  const GLint textured = _lit.Uniform("uTextured");
  bool blending = false;
  const Batch* bound = nullptr;
  bool skyDrawn = false;
  for (const PassRun& run : _litRuns) {
    const Batch& batch = *run.batch;
    if (batch.transparent && !skyDrawn) {
      skyDrawn = true;
      SkyPass(look);
      _lit.Use();
      culling = false;
      bound = nullptr;
    }
    if (batch.transparent && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    // Glassy objects show only their near side: their back would tint what is behind it twice.
    if (run.cullBackFaces != culling) {
      culling = run.cullBackFaces;
      if (culling)
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
    }
    if (&batch != bound) {
      bound = &batch;
      glUniform1i(textured, batch.texture ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, batch.texture ? _textures.Get(assets, *batch.texture) : _textures.white());
    }
    if (run.coarse)
      _meshes.DrawCoarse(batch.mesh, run.first, run.count);
    else
      _meshes.Draw(batch.mesh, run.first, run.count);
    ++_drawCalls;
  }
  if (!skyDrawn) SkyPass(look);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

}  // namespace kb::render
