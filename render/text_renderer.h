#pragma once
// Text drawing: glyph atlases of the game's font at a few raster sizes (made on first use),
// laid out into the quad batch, for labels in the world and on the interface. A text's layout is
// kept once made: the same labels are drawn frame after frame, and laying one out asks the font
// for every glyph and kerning pair.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
  // The same over a rim of `outline` `rim` pixels wide (four offset copies beneath it).
  void AddOutlinedScreenText(QuadBatch& batch, std::string_view text, float lineHeight, Align horizontal,
                             float verticalAlign, const float box[4], Color color, Color outline, float rim);

 private:
  static constexpr std::array<int, 3> kSizes{24, 48, 96};
  // Layouts kept per atlas and alignment; emptied when this many are held (text that changes
  // every frame would otherwise pile up).
  static constexpr size_t kKeptLayouts = 256;

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Layouts = std::unordered_map<std::string, TextLayout, TextHash, std::equal_to<>>;

  // The atlas whose raster size suits text drawn `pixels` tall.
  size_t AtlasFor(float pixels);
  const TextLayout& LaidOut(size_t atlas, std::string_view text, Align align);

  std::filesystem::path _fontFile;
  std::array<std::unique_ptr<GlyphAtlas>, 3> _atlases;
  std::array<std::array<Layouts, 3>, 3> _layouts;  // [atlas][alignment]
};

Align ToAlign(TextAlignment alignment);

}  // namespace kb::render
