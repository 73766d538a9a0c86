/*
 * Refills the item list from the UI system on each Draw, turns the items into quads in list order
 * and flushes them under a pixel projection with y up. Images pass through ClipQuad and become
 * rounded, sprite or solid quads, while text goes to the TextRenderer with a box made from its
 * corners.
 */
#include "render/ui_renderer.h"

#include <algorithm>

#include "render/scene_look.h"

namespace kb::render {

namespace {

// Cuts an axis-aligned quad to a mask's rectangle, texture coordinates with it. False when
// nothing of it is left. Turned quads are drawn whole: masks in this game hold bars, not
// rotated art.
bool ClipQuad(const UIDrawItem& item, Vector3 corners[4], float uv[4]) {
  for (int i = 0; i < 4; ++i) corners[i] = item.corners[i];
  uv[0] = 0, uv[1] = 0, uv[2] = 1, uv[3] = 1;
  if (!item.clipped) return true;
  const Vector3 lo = item.corners[0], hi = item.corners[2];
  // The corners are expected to run lower left, lower right, upper right, upper left; the
  // comparison is exact, so the slightest turn counts as turned.
  const bool axisAligned = item.corners[1].y == lo.y && item.corners[1].x == hi.x &&
                           item.corners[3].x == lo.x && item.corners[3].y == hi.y;
  // Mirrored and zero-sized quads also stay whole, which keeps the divisions below away from zero.
  if (!axisAligned || hi.x <= lo.x || hi.y <= lo.y) return true;
  const float x0 = std::max(lo.x, item.clip.x), x1 = std::min(hi.x, item.clip.x + item.clip.width);
  const float y0 = std::max(lo.y, item.clip.y), y1 = std::min(hi.y, item.clip.y + item.clip.height);
  if (x1 <= x0 || y1 <= y0) return false;
  // A quad from x 100 to 300 cut to start at 150 gets u from 0.25 to 1, so the picture is cropped
  // instead of squeezed.
  uv[0] = (x0 - lo.x) / (hi.x - lo.x), uv[2] = (x1 - lo.x) / (hi.x - lo.x);
  uv[1] = (y0 - lo.y) / (hi.y - lo.y), uv[3] = (y1 - lo.y) / (hi.y - lo.y);
  corners[0] = {x0, y0, lo.z}, corners[1] = {x1, y0, lo.z}, corners[2] = {x1, y1, lo.z},
  corners[3] = {x0, y1, lo.z};
  return true;
}

}  // namespace

void UIRenderer::Draw(Engine& engine, QuadBatch& quads, TextRenderer& text, TextureCache& textures,
                      Viewport viewport) {
  // Cleared before the early returns, so lastItems is empty when there is no interface.
  _items.clear();
  UISystem* ui = UISystem::Find();
  if (!ui) return;
  ui->CollectDrawList(_items);
  if (_items.empty()) return;
  for (const UIDrawItem& item : _items) {
    if (item.color.a <= 0.0f) continue;
    if (item.kind == UIDrawItem::Kind::Image) {
      Vector3 corners[4];
      float uv[4];
      if (!ClipQuad(item, corners, uv)) continue;
      if (item.cornerPixels > 0 && (!item.sprite || item.sprite->empty())) {
        // Measured on the uncut corners as edge lengths, so it holds for turned quads too, and a
        // mask does not change the size the rounding is based on.
        const float halfWidth = (item.corners[1] - item.corners[0]).magnitude() * 0.5f;
        const float halfHeight = (item.corners[3] - item.corners[0]).magnitude() * 0.5f;
        // The radius stops at half the shorter side: a 40 by 10 bar asking for 8 gets 5.
        const float radius = std::min(item.cornerPixels, std::min(halfWidth, halfHeight));
        quads.AddRounded(corners, uv[0], uv[1], uv[2], uv[3], item.color, halfWidth, halfHeight, radius);
      } else if (item.sprite && !item.sprite->empty())
        quads.Add(QuadMode::Rgba, textures.Get(engine.assets(), *item.sprite), corners, uv[0], uv[1], uv[2],
                  uv[3], item.color);
      else
        quads.Add(QuadMode::Solid, 0, corners, uv[0], uv[1], uv[2], uv[3], item.color);
    } else if (item.text && !item.text->empty() && item.fontPixels > 0) {
      // The upright bounds of all four corners, whatever their order.
      float box[4] = {item.corners[0].x, item.corners[0].y, item.corners[0].x, item.corners[0].y};
      for (const Vector3& c : item.corners) {
        box[0] = std::min(box[0], c.x);
        box[1] = std::min(box[1], c.y);
        box[2] = std::max(box[2], c.x);
        box[3] = std::max(box[3], c.y);
      }
      if (item.outline.a > 0) {
        Color outline = item.outline;
        // The outline fades along with its text.
        outline.a *= item.color.a;
        // The rim is 5% of the font size but at least one pixel: 40 gives 2, and 20 or less gives
        // 1.
        text.AddOutlinedScreenText(quads, *item.text, item.fontPixels, ToAlign(item.alignment), 0.5f, box,
                                   item.color, outline, std::max(1.0f, item.fontPixels * 0.05f));
      } else {
        text.AddScreenText(quads, *item.text, item.fontPixels, ToAlign(item.alignment), 0.5f, box,
                           item.color);
      }
    }
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  quads.Flush(
      Orthographic(0, static_cast<float>(viewport.width), 0, static_cast<float>(viewport.height), -1, 1));
  // OpenGL's depth clear obeys this mask, so leaving it off would stop a later clear from
  // resetting the depth buffer.
  glDepthMask(GL_TRUE);
}

}  // namespace kb::render
