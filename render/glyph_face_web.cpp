// The browser's font through stb_truetype over the packed font file (the window uses SDL_ttf).
#include "render/glyph_face.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kb::render {

// The font file, its parsed tables and the sizes of the line at the atlas's pixel size, rounded
// up as the font's own renderer rounds them.
struct GlyphFace::Font {
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
  float scale = 1;
  int ascent = 0, lineSkip = 0;
};

GlyphFace::GlyphFace(const std::filesystem::path& fontFile, int pixelSize) : _font(std::make_unique<Font>()) {
  std::ifstream in(fontFile, std::ios::binary);
  _font->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read the font " + fontFile.string());
  const int offset = _font->file.empty() ? -1 : stbtt_GetFontOffsetForIndex(_font->file.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&_font->info, _font->file.data(), offset))
    throw std::runtime_error("cannot read the font " + fontFile.string() + ": not a TrueType font");
  // The size is the em square in pixels, as a point size is at 72 dots an inch.
  _font->scale = stbtt_ScaleForMappingEmToPixels(&_font->info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&_font->info, &ascent, &descent, &gap);
  _font->ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * _font->scale));
  _font->lineSkip = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * _font->scale));
}

GlyphFace::~GlyphFace() = default;

int GlyphFace::ascent() const {
  return _font->ascent;
}

int GlyphFace::lineSkip() const {
  return _font->lineSkip;
}

float GlyphFace::Kerning(char32_t previous, char32_t next) const {
  const int kern =
      stbtt_GetCodepointKernAdvance(&_font->info, static_cast<int>(previous), static_cast<int>(next));
  return std::round(static_cast<float>(kern) * _font->scale);
}

bool GlyphFace::Rasterise(char32_t codepoint, GlyphCell& cell) {
  const stbtt_fontinfo& info = _font->info;
  const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  if (index == 0) return false;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, index, _font->scale, _font->scale, &x0, &y0, &x1, &y1);
  cell.minX = x0;
  cell.maxY = -y0;  // y0 is the cell's top, counted downwards from the baseline
  cell.advance = static_cast<int>(std::lround(static_cast<float>(advance) * _font->scale));
  cell.width = std::max(0, x1 - x0);
  cell.height = std::max(0, y1 - y0);
  if (cell.width == 0 || cell.height == 0) return true;  // a space: metrics only, nothing to draw
  cell.coverage.resize(static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height));
  stbtt_MakeGlyphBitmap(&info, cell.coverage.data(), cell.width, cell.height, cell.width, _font->scale,
                        _font->scale, index);
  return true;
}

}  // namespace kb::render
