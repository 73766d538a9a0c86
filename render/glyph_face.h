#pragma once
// The font behind a glyph atlas: opened at one pixel size, it gives the line's measures, kerning
// and single glyphs as coverage cells. SDL_ttf does this in the window (glyph_face.cpp) and
// stb_truetype in the browser (glyph_face_web.cpp); the atlas packs the cells and lays out text
// the same way over either.
#include <filesystem>
#include <memory>
#include <vector>

namespace kb::render {

// One glyph as the font draws it: `width` x `height` coverage bytes, rows top down, the cell's
// top left at (minX, maxY) from the pen on the baseline (y up). A glyph with nothing to draw (a
// space) has an empty cell and only its metrics.
struct GlyphCell {
  int width = 0, height = 0;
  int minX = 0, maxY = 0;
  int advance = 0;
  std::vector<unsigned char> coverage;
};

class GlyphFace {
 public:
  // Throws std::runtime_error naming the file when it cannot be read as a font.
  GlyphFace(const std::filesystem::path& fontFile, int pixelSize);
  ~GlyphFace();
  GlyphFace(const GlyphFace&) = delete;
  GlyphFace& operator=(const GlyphFace&) = delete;

  int ascent() const;    // pixels above the baseline
  int lineSkip() const;  // pixels from one baseline to the next
  // The pen's extra move between two neighbouring code points, in pixels.
  float Kerning(char32_t previous, char32_t next) const;
  // False when the font has no glyph for the code point; `cell` is refilled (its storage kept).
  bool Rasterise(char32_t codepoint, GlyphCell& cell);

 private:
  struct Font;
  std::unique_ptr<Font> _font;
};

}  // namespace kb::render
