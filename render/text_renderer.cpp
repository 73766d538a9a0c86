/*
 * Turns strings into textured glyph quads, both for labels standing in the world and for interface
 * text in pixels. Each request picks a raster size with AtlasFor, takes the layout from LaidOut,
 * and scales it so that one line gets the requested height. AtlasFor has to come first, because
 * LaidOut uses the atlas at that index without checking that it has been made.
 */
#include "render/text_renderer.h"

namespace kb::render {

Align ToAlign(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Left:
      return Align::Left;
    case TextAlignment::Right:
      return Align::Right;
    case TextAlignment::Center:
      // Centre shares the return below, which also catches a value outside the enum.
      break;
  }
  return Align::Center;
}

TextRenderer::TextRenderer(std::filesystem::path fontFile) : _fontFile(std::move(fontFile)) {
  AtlasFor(48);  // fails at start-up, not mid-game, when the font cannot be read
}

// Picks the smallest raster that is at least 80% of the wanted height, so a slight enlargement is
// accepted before moving up a size. 28 pixels needs 22.4 and gets 24; 40 needs 32 and gets 48.
// Heights no raster satisfies fall back to the largest, 96.
size_t TextRenderer::AtlasFor(float pixels) {
  size_t pick = kSizes.size() - 1;
  for (size_t i = 0; i < kSizes.size(); ++i)
    if (static_cast<float>(kSizes[i]) >= pixels * 0.8f) {
      pick = i;
      break;
    }
  if (!_atlases[pick]) _atlases[pick] = std::make_unique<GlyphAtlas>(_fontFile, kSizes[pick]);
  return pick;
}

// The reference points into the cache. Adding other texts leaves it valid, since unordered_map
// does not move its elements, but the clear at kKeptLayouts ends it, so use it before asking for
// another layout.
const TextLayout& TextRenderer::LaidOut(size_t atlas, std::string_view text, Align align) {
  // The alignment's value is the array index, so Align's values have to stay within 0..2.
  Layouts& kept = _layouts[atlas][static_cast<size_t>(align)];
  if (auto found = kept.find(text); found != kept.end()) return found->second;
  if (kept.size() >= kKeptLayouts) kept.clear();
  TextLayout& layout = kept.try_emplace(std::string(text)).first->second;
  _atlases[atlas]->Layout(text, align, layout);
  return layout;
}

void TextRenderer::AddWorldLabel(QuadBatch& batch, const TextItem& label) {
  // Labels are seen from a few metres to tens of metres: the largest raster keeps them crisp.
  const size_t atlas = AtlasFor(96);
  const TextLayout& layout = LaidOut(atlas, *label.text, ToAlign(label.alignment));
  // Nothing to draw, and a zero line height must not reach the division below.
  if (layout.quads.empty() || layout.lineHeight <= 0) return;
  const GLuint texture = _atlases[atlas]->texture();
  const float scale = label.fontSize / layout.lineHeight;
  const float x = label.alignment == TextAlignment::Left    ? 0.0f
                  : label.alignment == TextAlignment::Right ? -layout.width
                                                            : -layout.width * 0.5f;
  // Centred on the lines' middle: from the first line's ascent down through the last line.
  const float top = layout.ascent, bottom = layout.ascent - layout.lineHeight * layout.lines;
  // With ascent 80, line height 100 and two lines, top is 80 and bottom -120, so y is 20 and the
  // block spans 100 down to -100 around the object's origin.
  const float y = -(top + bottom) * 0.5f;
  for (const GlyphQuad& q : layout.quads) {
    const Vector3 local[4] = {{(q.x0 + x) * scale, (q.y0 + y) * scale, 0},
                              {(q.x1 + x) * scale, (q.y0 + y) * scale, 0},
                              {(q.x1 + x) * scale, (q.y1 + y) * scale, 0},
                              {(q.x0 + x) * scale, (q.y1 + y) * scale, 0}};
    Vector3 world[4];
    for (int i = 0; i < 4; ++i) world[i] = label.world.MultiplyPoint3x4(local[i]);
    batch.Add(QuadMode::Glyph, texture, world, q.u0, q.v0, q.u1, q.v1, label.color);
  }
}

// The text is laid out once in atlas units, then scaled and moved into the box; it is neither
// wrapped nor shrunk to fit.
float TextRenderer::AddScreenText(QuadBatch& batch, std::string_view text, float lineHeight, Align horizontal,
                                  float verticalAlign, const float box[4], Color color) {
  const size_t atlas = AtlasFor(lineHeight);
  const TextLayout& layout = LaidOut(atlas, text, horizontal);
  if (layout.quads.empty() || layout.lineHeight <= 0) return 0;
  const GLuint texture = _atlases[atlas]->texture();
  const float scale = lineHeight / layout.lineHeight;
  const float width = layout.width * scale;
  const float boxWidth = box[2] - box[0];
  const float left = horizontal == Align::Left    ? box[0]
                     : horizontal == Align::Right ? box[2] - width
                                                  : box[0] + (boxWidth - width) * 0.5f;
  // The block's height: the first line's ascent down to the last line's descent.
  const float blockHeight = lineHeight * static_cast<float>(layout.lines);
  // verticalAlign shares out the spare height: a 40 pixel block in a box from 0 to 100 starts at
  // 0, 30 or 60 for 0, 0.5 or 1.
  const float blockBottom = box[1] + (box[3] - box[1] - blockHeight) * verticalAlign;
  // Each line's cell runs from its descent up to its ascent, so the cells fill the block.
  const float baseline = blockBottom + blockHeight - layout.ascent * scale;
  for (const GlyphQuad& q : layout.quads) {
    const Vector3 corners[4] = {{left + q.x0 * scale, baseline + q.y0 * scale, 0},
                                {left + q.x1 * scale, baseline + q.y0 * scale, 0},
                                {left + q.x1 * scale, baseline + q.y1 * scale, 0},
                                {left + q.x0 * scale, baseline + q.y1 * scale, 0}};
    batch.Add(QuadMode::Glyph, texture, corners, q.u0, q.v0, q.u1, q.v1, color);
  }
  return width;
}

void TextRenderer::AddOutlinedScreenText(QuadBatch& batch, std::string_view text, float lineHeight,
                                         Align horizontal, float verticalAlign, const float box[4],
                                         Color color, Color outline, float rim) {
  // Moving the box moves the text without changing its layout, so all five calls use the same
  // cached entry.
  for (const float dx : {-rim, rim})
    for (const float dy : {-rim, rim}) {
      const float shifted[4] = {box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy};
      AddScreenText(batch, text, lineHeight, horizontal, verticalAlign, shifted, outline);
    }
  // Added last so that it comes after the rim copies in the batch.
  AddScreenText(batch, text, lineHeight, horizontal, verticalAlign, box, color);
}

}  // namespace kb::render
