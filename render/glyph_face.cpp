// The window's font through SDL_ttf (the browser rasterises with stb_truetype instead).
#include "render/glyph_face.h"

#include <SDL_ttf.h>

#include <stdexcept>
#include <string>

namespace kb::render {

// Keeps SDL's type out of the header. The pointer is still null if the constructor throws before
// the font opens, hence the check.
struct GlyphFace::Font {
  TTF_Font* font = nullptr;
  ~Font() {
    if (font) TTF_CloseFont(font);
  }
};

GlyphFace::GlyphFace(const std::filesystem::path& fontFile, int pixelSize) : _font(std::make_unique<Font>()) {
  // SDL_ttf is started by the first face that finds it not running; the destructor closes only the
  // font and leaves the library up.
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  _font->font = TTF_OpenFont(fontFile.string().c_str(), pixelSize);
  if (!_font->font)
    throw std::runtime_error("cannot read the font " + fontFile.string() + ": " + TTF_GetError());
  TTF_SetFontHinting(_font->font, TTF_HINTING_LIGHT);
}

// Defined here because deleting the Font needs its full type, which the header only declares.
GlyphFace::~GlyphFace() = default;

int GlyphFace::ascent() const {
  return TTF_FontAscent(_font->font);
}

int GlyphFace::lineSkip() const {
  return TTF_FontLineSkip(_font->font);
}

float GlyphFace::Kerning(char32_t previous, char32_t next) const {
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font->font, previous, next));
}

bool GlyphFace::Rasterise(char32_t codepoint, GlyphCell& cell) {
  TTF_Font* font = _font->font;
  // False sends the atlas to its fallback character.
  if (!TTF_GlyphIsProvided32(font, codepoint)) return false;
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
  // Emptied before the early returns, so a glyph that fails to render keeps its metrics and not
  // the size of the cell before it.
  cell.width = cell.height = 0;
  cell.minX = minX;
  cell.maxY = maxY;
  cell.advance = advance;
  if (maxX <= minX || maxY <= minY) return true;  // a space: metrics only, nothing to draw
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codepoint, white);
  if (!rendered) return true;
  // This format fixes the byte order in memory as R, G, B, A on every platform, which the copy
  // below relies on.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return true;
  // The blended cell spans the font's full line height with the bearing inside it: its top left
  // is the pen's position raised by the ascent.
  cell.width = surface->w;
  cell.height = surface->h;
  cell.minX = 0;
  cell.maxY = TTF_FontAscent(font);
  cell.coverage.resize(static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height));
  const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
  // The text is white, so its alpha, byte 3 of each pixel, is the coverage. Rows are stepped by
  // pitch, which may be wider than four bytes per pixel.
  for (int y = 0; y < cell.height; ++y)
    for (int x = 0; x < cell.width; ++x)
      cell.coverage[static_cast<size_t>(y) * cell.width + x] = pixels[y * surface->pitch + x * 4 + 3];
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace kb::render
