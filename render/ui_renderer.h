#pragma once
// The interface pass: the UI tree's draw list (images as coloured or sprite quads, text labels
// from the glyph atlas) on top of the scene, in screen pixels.
#include <vector>

#include "platform/ui.h"
#include "render/quad_batch.h"
#include "render/scene_renderer.h"
#include "render/text_renderer.h"
#include "render/texture_cache.h"

namespace kb::render {

class UIRenderer {
 public:
  // Draws every canvas of the current engine; nothing when the game made none.
  void Draw(Engine& engine, QuadBatch& quads, TextRenderer& text, TextureCache& textures, Viewport viewport);
  // The items of the last Draw (the tests compare what is drawn with what is hit).
  const std::vector<UIDrawItem>& lastItems() const { return _items; }

 private:
  std::vector<UIDrawItem> _items;
};

}  // namespace kb::render
