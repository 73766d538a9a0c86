#include "render/glyph_atlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kb::render {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::vector<std::filesystem::path> FontCandidates() {
  std::vector<std::filesystem::path> out;
  if (const char* chosen = std::getenv("KICKBACK_FONT"); chosen && *chosen) out.emplace_back(chosen);
  out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return out;
}

std::filesystem::path FindFont(std::string* error) {
  std::string tried;
  for (const auto& path : FontCandidates()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    tried += (tried.empty() ? "" : ", ") + path.string();
  }
  if (error)
    *error = "the game's font is missing: looked for " + tried + " (install Debian's fonts-dejavu-core)";
  return {};
}

char32_t NextCodepoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4) return kReplacement;
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(at++) & 0x3F);
  }
  return cp;
}

// The font file, its parsed tables and the sizes of the line at the atlas's pixel size, rounded
// up as the font's own renderer rounds them.
struct GlyphAtlas::Face {
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
  float scale = 1;
  int ascent = 0, lineSkip = 0;
};

GlyphAtlas::GlyphAtlas(const std::filesystem::path& fontFile, int pixelSize)
    : _face(std::make_unique<Face>()), _pixelSize(pixelSize) {
  std::ifstream in(fontFile, std::ios::binary);
  _face->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read the font " + fontFile.string());
  const int offset = _face->file.empty() ? -1 : stbtt_GetFontOffsetForIndex(_face->file.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&_face->info, _face->file.data(), offset))
    throw std::runtime_error("cannot read the font " + fontFile.string() + ": not a TrueType font");
  // The size is the em square in pixels, as a point size is at 72 dots an inch.
  _face->scale = stbtt_ScaleForMappingEmToPixels(&_face->info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&_face->info, &ascent, &descent, &gap);
  _face->ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * _face->scale));
  _face->lineSkip = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * _face->scale));
  _texture = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, _texture.id());
  std::vector<unsigned char> blank(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Rasterise(char32_t codepoint, Glyph& glyph) {
  const stbtt_fontinfo& info = _face->info;
  const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  if (index == 0) return false;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, index, _face->scale, _face->scale, &x0, &y0, &x1, &y1);
  // y0 is the cell's top, counted downwards from the baseline.
  glyph = Glyph{
      0, 0, 0, 0, 0, 0, x0, -y0, static_cast<int>(std::lround(static_cast<float>(advance) * _face->scale))};
  const int width = x1 - x0, height = y1 - y0;
  if (width <= 0 || height <= 0) return true;  // a space: metrics only, nothing to draw
  if (_shelfX + width + 1 > kAtlasSize) {
    _shelfX = 1;
    _shelfY += _shelfHeight + 1;
    _shelfHeight = 0;
  }
  if (_shelfY + height + 1 > kAtlasSize || width + 2 > kAtlasSize) return false;  // full: left out
  // Atlas rows run top down here, so v grows downwards for glyphs.
  std::vector<unsigned char> coverage(static_cast<size_t>(width) * height);
  stbtt_MakeGlyphBitmap(&info, coverage.data(), width, height, width, _face->scale, _face->scale, index);
  glBindTexture(GL_TEXTURE_2D, _texture.id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, _shelfX, _shelfY, width, height, GL_RED, GL_UNSIGNED_BYTE,
                  coverage.data());
  const float size = static_cast<float>(kAtlasSize);
  glyph.u0 = static_cast<float>(_shelfX) / size;
  glyph.v0 = static_cast<float>(_shelfY) / size;
  glyph.u1 = static_cast<float>(_shelfX + width) / size;
  glyph.v1 = static_cast<float>(_shelfY + height) / size;
  glyph.width = width;
  glyph.height = height;
  _shelfX += width + 1;
  _shelfHeight = std::max(_shelfHeight, height);
  return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t codepoint) {
  if (auto found = _glyphs.find(codepoint); found != _glyphs.end()) return found->second;
  Glyph glyph{};
  if (!Rasterise(codepoint, glyph)) {
    if (codepoint != kReplacement && codepoint != U'?') return Find(codepoint == U'\t' ? U' ' : U'?');
  }
  return _glyphs.emplace(codepoint, glyph).first->second;
}

void GlyphAtlas::Layout(std::string_view text, Align align, TextLayout& out) {
  out.quads.clear();
  out.lineHeight = static_cast<float>(_face->lineSkip);
  out.ascent = static_cast<float>(_face->ascent);
  out.width = 0;
  out.lines = 1;
  size_t lineStart = 0;
  float penX = 0, baseline = 0;
  const auto endLine = [&]() {
    out.width = std::max(out.width, penX);
    return penX;
  };
  std::vector<std::pair<size_t, float>>& lineWidths = _lineWidths;
  lineWidths.clear();
  char32_t previous = 0;
  for (size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodepoint(text, at);
    if (cp == U'\n') {
      lineWidths.emplace_back(lineStart, endLine());
      lineStart = out.quads.size();
      penX = 0;
      baseline -= out.lineHeight;
      ++out.lines;
      previous = 0;
      continue;
    }
    if (previous) {
      const int kern =
          stbtt_GetCodepointKernAdvance(&_face->info, static_cast<int>(previous), static_cast<int>(cp));
      penX += std::round(static_cast<float>(kern) * _face->scale);
    }
    previous = cp;
    const Glyph& g = Find(cp);
    if (g.width > 0) {
      const float x0 = penX + static_cast<float>(g.minX), y1 = baseline + static_cast<float>(g.maxY);
      out.quads.push_back({x0, y1 - static_cast<float>(g.height), x0 + static_cast<float>(g.width), y1, g.u0,
                           g.v1, g.u1, g.v0});
    }
    penX += static_cast<float>(g.advance);
  }
  lineWidths.emplace_back(lineStart, endLine());
  if (align == Align::Left) return;
  for (size_t line = 0; line < lineWidths.size(); ++line) {
    const size_t end = line + 1 < lineWidths.size() ? lineWidths[line + 1].first : out.quads.size();
    const float shift = (out.width - lineWidths[line].second) * (align == Align::Center ? 0.5f : 1.0f);
    for (size_t q = lineWidths[line].first; q < end; ++q) {
      out.quads[q].x0 += shift;
      out.quads[q].x1 += shift;
    }
  }
}

}  // namespace kb::render
