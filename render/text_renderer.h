#pragma once
// Text drawing: glyph atlases of the game's font at a few raster sizes (made on first use),
// laid out into the quad batch, for labels in the world and on the interface.
#include <array>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/engine/math.h"
#include "render/draw_list.h"
#include "render/glyph_atlas.h"
#include "render/quad_batch.h"

namespace kb::render {

class TextRenderer {
 public:
  explicit TextRenderer(std::filesystem::path fontFile);

  // A world label: centred on its object, facing the object's -z, a line `fontSize` units tall.
  void AddWorldLabel(QuadBatch& batch, const TextItem& label);
  // Interface text in pixels (y up): `lineHeight` pixels a line, the block placed inside `box`
  // (x0, y0, x1, y1) by the alignments; returns the laid-out width in pixels.
  float AddScreenText(QuadBatch& batch, std::string_view text, float lineHeight, Align horizontal,
                      float verticalAlign /*0 bottom, 0.5 middle, 1 top*/, const float box[4], Color color);

 private:
  // The atlas whose raster size suits text drawn `pixels` tall.
  GlyphAtlas& AtlasFor(float pixels);

  std::filesystem::path _fontFile;
  static constexpr std::array<int, 3> kSizes{24, 48, 96};
  std::array<std::unique_ptr<GlyphAtlas>, 3> _atlases;
  TextLayout _layout;
};

Align ToAlign(TextAlignment alignment);

}  // namespace kb::render
