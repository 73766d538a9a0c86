#include "render/glyph_atlas.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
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

// The font opened by SDL_ttf (the browser build rasterises with stb_truetype instead).
struct GlyphAtlas::Face {
  TTF_Font* font = nullptr;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

GlyphAtlas::GlyphAtlas(const std::filesystem::path& fontFile, int pixelSize)
    : _face(std::make_unique<Face>()), _pixelSize(pixelSize) {
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  _face->font = TTF_OpenFont(fontFile.string().c_str(), pixelSize);
  TTF_Font* font = _face->font;
  if (!font) throw std::runtime_error("cannot read the font " + fontFile.string() + ": " + TTF_GetError());
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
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
  TTF_Font* font = _face->font;
  if (!TTF_GlyphIsProvided32(font, codepoint)) return false;
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
  glyph = Glyph{0, 0, 0, 0, 0, 0, minX, maxY, advance};
  if (maxX <= minX || maxY <= minY) return true;  // a space: metrics only, nothing to draw
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codepoint, white);
  if (!rendered) return true;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return true;
  // The rendered cell spans the font's full line height; its top is the font's ascent.
  const int width = surface->w, height = surface->h;
  if (_shelfX + width + 1 > kAtlasSize) {
    _shelfX = 1;
    _shelfY += _shelfHeight + 1;
    _shelfHeight = 0;
  }
  if (_shelfY + height + 1 > kAtlasSize || width + 2 > kAtlasSize) {
    SDL_FreeSurface(surface);
    return false;  // the atlas is full: the glyph is left out
  }
  std::vector<unsigned char> coverage(static_cast<size_t>(width) * height);
  const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
  // Atlas rows run top down here, so v grows downwards for glyphs.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      coverage[static_cast<size_t>(y) * width + x] = pixels[y * surface->pitch + x * 4 + 3];
  SDL_FreeSurface(surface);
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
  glyph.minX = 0;  // the blended cell already includes the bearing
  glyph.maxY = TTF_FontAscent(font);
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
  TTF_Font* font = _face->font;
  out.quads.clear();
  out.lineHeight = static_cast<float>(TTF_FontLineSkip(font));
  out.ascent = static_cast<float>(TTF_FontAscent(font));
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
    if (previous) penX += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, previous, cp));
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
