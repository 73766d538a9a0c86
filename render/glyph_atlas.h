#pragma once
// Text from a TrueType font (SDL_ttf in the window, stb_truetype in the browser): glyphs are
// rendered on first use into one single-channel atlas texture, and laid out into quads (kerning,
// line breaks, alignment).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/gl_objects.h"
#include "render/glyph_face.h"

namespace kb::render {

// Where the game's font is looked for, in order: $KICKBACK_FONT, then Debian's fonts-dejavu-core.
std::vector<std::filesystem::path> FontCandidates();
// The first candidate that exists, or an error text naming every place tried.
std::filesystem::path FindFont(std::string* error);

struct GlyphQuad {
  float x0, y0, x1, y1;  // font pixels, y up, the first line's baseline at y = 0
  float u0, v0, u1, v1;
};

enum class Align { Left, Center, Right };

struct TextLayout {
  std::vector<GlyphQuad> quads;
  float width = 0;       // of the widest line
  float lineHeight = 0;  // font pixels from one baseline to the next
  float ascent = 0;      // above the first baseline
  int lines = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kAtlasSize = 1024;

  // Opens the font at `pixelSize` (the size glyphs are rasterised at; drawn smaller or larger by
  // scaling). Throws std::runtime_error naming the file when it cannot be read.
  GlyphAtlas(const std::filesystem::path& fontFile, int pixelSize);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // UTF-8 text; "\n" breaks lines; each line aligned within the widest line.
  void Layout(std::string_view text, Align align, TextLayout& out);
  GLuint texture() const { return _texture.id(); }
  int pixelSize() const { return _pixelSize; }

 private:
  struct Glyph {
    float u0, v0, u1, v1;
    int width, height;  // pixels of the atlas cell
    int minX, maxY;     // offset of the cell from the pen position, y up
    int advance;
  };
  const Glyph& Find(char32_t codepoint);
  bool Rasterise(char32_t codepoint, Glyph& glyph);

  std::unique_ptr<GlyphFace> _face;
  GlyphCell _cell;  // Rasterise's scratch
  int _pixelSize;
  Texture _texture;
  std::unordered_map<char32_t, Glyph> _glyphs;
  std::vector<std::pair<size_t, float>> _lineWidths;  // Layout's scratch: first quad, width per line
  int _shelfX = 1, _shelfY = 1, _shelfHeight = 0;
};

// The next code point of UTF-8 text (U+FFFD for a broken sequence); advances `at`.
char32_t NextCodepoint(std::string_view text, size_t& at);

}  // namespace kb::render
