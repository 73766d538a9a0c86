#include "render/ui_renderer.h"

#include <algorithm>

#include "render/scene_look.h"

namespace kb::render {

void UIRenderer::Draw(Engine& engine, QuadBatch& quads, TextRenderer& text, TextureCache& textures,
                      Viewport viewport) {
  _items.clear();
  UISystem* ui = UISystem::Find();
  if (!ui) return;
  ui->CollectDrawList(_items);
  if (_items.empty()) return;
  for (const UIDrawItem& item : _items) {
    if (item.color.a <= 0.0f) continue;
    if (item.kind == UIDrawItem::Kind::Image) {
      if (item.sprite && !item.sprite->empty())
        quads.Add(QuadMode::Rgba, textures.Get(engine.assets(), *item.sprite), item.corners, 0, 0, 1, 1,
                  item.color);
      else
        quads.Add(QuadMode::Solid, 0, item.corners, 0, 0, 1, 1, item.color);
    } else if (item.text && !item.text->empty() && item.fontPixels > 0) {
      float box[4] = {item.corners[0].x, item.corners[0].y, item.corners[0].x, item.corners[0].y};
      for (const Vector3& c : item.corners) {
        box[0] = std::min(box[0], c.x);
        box[1] = std::min(box[1], c.y);
        box[2] = std::max(box[2], c.x);
        box[3] = std::max(box[3], c.y);
      }
      text.AddScreenText(quads, *item.text, item.fontPixels, ToAlign(item.alignment), 0.5f, box, item.color);
    }
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  quads.Flush(
      Orthographic(0, static_cast<float>(viewport.width), 0, static_cast<float>(viewport.height), -1, 1));
  glDepthMask(GL_TRUE);
}

}  // namespace kb::render
