// Text from the game's font: UTF-8 decoding, and how lines are laid out and aligned.
#include <gtest/gtest.h>

#include <string>

#include "render/glyph_atlas.h"
#include "render/offscreen_renderer.h"
#include "render/text_renderer.h"

using namespace kb::render;

namespace {

TEST(Utf8, CodepointsAreDecodedAndBrokenSequencesBecomeReplacements) {
  struct Case {
    std::string text;
    std::u32string expected;
  };
  // The split literals matter: a hex escape takes in every hex digit that follows, so "\x97"
  // joined to "2" would be one escape. C3 97 decodes as 3 * 64 + 0x17 = 0xD7. In E2 28 A1 the
  // broken lead byte becomes one replacement, the "(" after it survives, and the stray A1 becomes
  // another.
  for (const Case& c : {Case{"x5", U"x5"},
                        Case{"\xC3\x97"
                             "2",
                             U"\u00D72"},
                        Case{"\xE2\x82\xAC", U"\u20AC"}, Case{"\xF0\x9F\x92\xB0", U"\U0001F4B0"},
                        Case{"\xC3", U"\uFFFD"}, Case{"\xE2\x28\xA1", U"\uFFFD(\uFFFD"},
                        Case{"\xFF"
                             "a",
                             U"\uFFFDa"}}) {
    std::u32string decoded;
    // NextCodepoint moves the position on itself, so the loop ends only if a broken sequence also
    // uses up at least one byte.
    for (size_t at = 0; at < c.text.size();) decoded += NextCodepoint(c.text, at);
    EXPECT_EQ(decoded, c.expected) << c.text;
  }
}

class GlyphLayout : public ::testing::Test {
 protected:
  // Members are built in the order declared and destroyed in reverse, so the context must stay
  // above the atlas to exist for the whole of its life.
  kb::test::OffscreenRenderer view;  // a GL context for the atlas
  GlyphAtlas atlas{FindFont(nullptr), 48};
  TextLayout layout;
};

TEST_F(GlyphLayout, LinesBreakAtNewlinesAndAlignWithinTheWidestLine) {
  atlas.Layout("LEVEL 10", Align::Left, layout);
  // Copied out because the next Layout call overwrites the shared layout.
  const float wide = layout.width;
  EXPECT_EQ(layout.lines, 1);
  EXPECT_EQ(layout.quads.size(), 7u) << "a space has no quad";
  atlas.Layout("x5", Align::Left, layout);
  EXPECT_LT(layout.width, wide);

  struct Case {
    Align align;
    float expectedShift;  // of the short line, as a share of the width difference
  };
  for (const Case c : {Case{Align::Left, 0.0f}, Case{Align::Center, 0.5f}, Case{Align::Right, 1.0f}}) {
    atlas.Layout("x5\nLEVEL 10", c.align, layout);
    EXPECT_EQ(layout.lines, 2);
    EXPECT_FLOAT_EQ(layout.width, wide);
    TextLayout alone;
    atlas.Layout("x5", Align::Left, alone);
    // The shift is measured against the same text laid out alone. If the widths were 200 and 50,
    // centring should move it by 75 and right alignment by 150.
    const float shift = layout.quads[0].x0 - alone.quads[0].x0;
    EXPECT_NEAR(shift, (wide - alone.width) * c.expectedShift, 0.5f) << static_cast<int>(c.align);
    // Quads 0 and 1 are the "x" and the "5", so quad 2 is the "L" of the second line. Here y grows
    // upwards, and one unit of overlap is allowed.
    EXPECT_LT(layout.quads[2].y1, layout.quads[0].y0 + 1) << "the second line is below the first";
  }
}

// The renderer keeps each text's layout: what it draws must still follow the text and alignment
// of every call, also once the kept layouts have been emptied.
TEST_F(GlyphLayout, KeptLayoutsFollowTheTextAndAlignmentOfEachCall) {
  TextRenderer text(FindFont(nullptr));
  QuadBatch quads;
  const float box[4] = {0, 0, 400, 100};
  const auto draw = [&](std::string_view s, Align align) {
    // Emptying the batch first makes its front vertex belong to this draw and not to an earlier
    // one.
    quads.Flush(kb::Matrix4x4());
    const float width = text.AddScreenText(quads, s, 40, align, 0.5f, box, kb::Color::white());
    // The pair is the text's width and the x of its first vertex, or 0 when nothing was added, as
    // front() needs a vertex.
    return std::pair{width, quads.vertices().empty() ? 0.0f : quads.vertices().front().position[0]};
  };
  const auto [oneWidth, oneLeft] = draw("x1", Align::Left);
  EXPECT_GT(draw("x10", Align::Left).first, oneWidth) << "a changed text is laid out anew";
  EXPECT_GT(draw("x1", Align::Right).second, oneLeft + 200) << "the same text aligned otherwise";
  const auto [centredWidth, centredLeft] = draw("x5\nLEVEL 10", Align::Center);
  const float leftAligned = draw("x5\nLEVEL 10", Align::Left).second;
  EXPECT_GT(centredLeft, leftAligned + 10) << "the short first line moves to the middle";
  // The number of different texts has to exceed what the renderer keeps, or the two exact
  // comparisons below would only read back the first layouts.
  for (int i = 0; i < 600; ++i) draw("n" + std::to_string(i), Align::Left);
  EXPECT_EQ(draw("x1", Align::Left), std::pair(oneWidth, oneLeft));
  EXPECT_EQ(draw("x5\nLEVEL 10", Align::Center), std::pair(centredWidth, centredLeft));
}

TEST(FontSearch, AMissingFontIsReportedWithThePathsTried) {
  setenv("KICKBACK_FONT", "/nowhere/font.ttf", 1);
  const std::vector<std::filesystem::path> tried = FontCandidates();
  // The variable is cleared before any check, because a failing ASSERT leaves the test at once and
  // would pass the setting on to later tests.
  unsetenv("KICKBACK_FONT");
  ASSERT_FALSE(tried.empty());
  EXPECT_EQ(tried.front(), "/nowhere/font.ttf") << "the player's choice comes first";
  EXPECT_NE(tried.back().string().find("dejavu"), std::string::npos);
}

}  // namespace
