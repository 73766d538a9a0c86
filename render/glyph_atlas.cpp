// The atlas and the layout, the same in the window and the browser; only the font's rasteriser
// (render/glyph_face*.cpp) differs between them.
#include "render/glyph_atlas.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace kb::render {
namespace {

// Stands for broken UTF-8, and is one of the two code points at which Find stops falling back.
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::vector<std::filesystem::path> FontCandidates() {
  std::vector<std::filesystem::path> out;
  // A variable that is unset or empty adds no candidate.
  if (const char* chosen = std::getenv("KICKBACK_FONT"); chosen && *chosen) out.emplace_back(chosen);
  out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return out;
}

std::filesystem::path FindFont(std::string* error) {
  std::string tried;
  for (const auto& path : FontCandidates()) {
    // With an error code the check does not throw on a file system error; such a path just counts
    // as not found.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    tried += (tried.empty() ? "" : ", ") + path.string();
  }
  // The caller may pass null. On failure the returned path is empty; on success the error text is
  // left untouched.
  if (error)
    *error = "the game's font is missing: looked for " + tried + " (install Debian's fonts-dejavu-core)";
  return {};
}

// Needs at < text.size(). It consumes at least one byte on every call, which is what lets Layout's
// loop end.
char32_t NextCodepoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  // The lead byte tells how many bytes follow. A stray continuation byte (0x80 to 0xBF) gives -1,
  // and leads above 0xF4 would pass the end of Unicode.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4) return kReplacement;
  // Keeps the lead's payload bits, then each following byte adds six. E2 82 AC starts as 2,
  // becomes 130, then 8364, which is U+20AC.
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed, so it is read again as a lead: E2 41 gives U+FFFD and
    // then "A".
    if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(at++) & 0x3F);
  }
  return cp;
}

GlyphAtlas::GlyphAtlas(const std::filesystem::path& fontFile, int pixelSize)
    : _face(std::make_unique<GlyphFace>(fontFile, pixelSize)), _pixelSize(pixelSize) {
  _texture = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, _texture.id());
  // Zeroed so that the gaps between cells read as empty when linear filtering reaches across a
  // cell's edge.
  std::vector<unsigned char> blank(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
  // Only level 0 exists, and the default minifying filter wants mipmaps, which would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() = default;

// Cells go onto shelves: left to right, a new shelf under the tallest cell of the last one.
bool GlyphAtlas::Rasterise(char32_t codepoint, Glyph& glyph) {
  GlyphCell& cell = _cell;
  if (!_face->Rasterise(codepoint, cell)) return false;
  // Metrics are set before anything can stop the packing, so a space, or a glyph that finds no
  // room, has zero size but still its advance.
  glyph = Glyph{0, 0, 0, 0, 0, 0, cell.minX, cell.maxY, cell.advance};
  if (cell.width <= 0 || cell.height <= 0) return true;
  const int width = cell.width, height = cell.height;
  // One pixel is kept free between cells. With _shelfX at 1000, a cell 30 wide opens a new shelf;
  // if the old one began at 1 and was 40 tall, the new one begins at 42.
  if (_shelfX + width + 1 > kAtlasSize) {
    _shelfX = 1;
    _shelfY += _shelfHeight + 1;
    _shelfHeight = 0;
  }
  if (_shelfY + height + 1 > kAtlasSize || width + 2 > kAtlasSize) return false;  // full: left out
  // Atlas rows run top down here, so v grows downwards for glyphs.
  glBindTexture(GL_TEXTURE_2D, _texture.id());
  // Rows are tightly packed single bytes of any width, and the default alignment of 4 would skew
  // them. The bind above also changes the active unit's 2D texture, which can happen in any Layout
  // that meets a new glyph.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, _shelfX, _shelfY, width, height, GL_RED, GL_UNSIGNED_BYTE,
                  cell.coverage.data());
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
    // A tab falls back to a space and the rest to "?". The two excepted code points end the
    // recursion and are stored even when they could not be drawn. A fallback is not stored under
    // the code point first asked for.
    if (codepoint != kReplacement && codepoint != U'?') return Find(codepoint == U'\t' ? U' ' : U'?');
  }
  // References to the map's elements survive later insertions, so the returned glyph stays valid
  // as the map grows.
  return _glyphs.emplace(codepoint, glyph).first->second;
}

void GlyphAtlas::Layout(std::string_view text, Align align, TextLayout& out) {
  out.quads.clear();
  out.lineHeight = static_cast<float>(_face->lineSkip());
  out.ascent = static_cast<float>(_face->ascent());
  out.width = 0;
  out.lines = 1;
  size_t lineStart = 0;
  float penX = 0, baseline = 0;
  const auto endLine = [&]() {
    // Width is the pen's travel, not the outer edge of the quads.
    out.width = std::max(out.width, penX);
    return penX;
  };
  std::vector<std::pair<size_t, float>>& lineWidths = _lineWidths;
  lineWidths.clear();
  char32_t previous = 0;
  for (size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodepoint(text, at);
    if (cp == U'\n') {
      // Each line is noted by the index of its first quad, so the alignment pass can find its
      // quads again.
      lineWidths.emplace_back(lineStart, endLine());
      lineStart = out.quads.size();
      penX = 0;
      baseline -= out.lineHeight;
      ++out.lines;
      // Zero means no neighbour, so no kerning carries over a line break.
      previous = 0;
      continue;
    }
    if (previous) penX += _face->Kerning(previous, cp);
    previous = cp;
    const Glyph& g = Find(cp);
    if (g.width > 0) {
      const float x0 = penX + static_cast<float>(g.minX), y1 = baseline + static_cast<float>(g.maxY);
      // y0 is the bottom edge and takes v1, because atlas rows run downwards while y runs up.
      out.quads.push_back({x0, y1 - static_cast<float>(g.height), x0 + static_cast<float>(g.width), y1, g.u0,
                           g.v1, g.u1, g.v0});
    }
    penX += static_cast<float>(g.advance);
  }
  // The last line has no newline to close it. Empty text therefore still gives one line, of width
  // 0.
  lineWidths.emplace_back(lineStart, endLine());
  if (align == Align::Left) return;
  for (size_t line = 0; line < lineWidths.size(); ++line) {
    const size_t end = line + 1 < lineWidths.size() ? lineWidths[line + 1].first : out.quads.size();
    // With a widest line of 100, a line of 60 moves by 20 when centred and by 40 when aligned
    // right.
    const float shift = (out.width - lineWidths[line].second) * (align == Align::Center ? 0.5f : 1.0f);
    for (size_t q = lineWidths[line].first; q < end; ++q) {
      out.quads[q].x0 += shift;
      out.quads[q].x1 += shift;
    }
  }
}

}  // namespace kb::render
