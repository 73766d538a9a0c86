// The library-free number texts against the standard library's own: the web build writes its
// logs and records with the first, the desktop with the second, and the texts must be the same.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/compat.h"

#if KB_STD_FLOAT_CHARS
namespace {

// Runs one number writer on a local buffer and returns what it wrote. The writers add no
// terminating zero, so the string is built from the returned end pointer. The error check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
template <class Fn>
std::string Text(Fn write) {
  // Room for the longest text asked for here: the largest double in fixed notation has 309 digits,
  // plus a sign.
  char text[512];
  const std::to_chars_result r = write(text, text + sizeof text);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(text, r.ptr);
}

// Values at the edges of the format: both zeros, the smallest subnormal, the smallest normal and
// the largest double, and sizes around which the shortest text changes between plain and exponent
// notation. 9007199254740993 is 2^53 + 1, which no double holds, so it is stored as the even
// neighbour below.
std::vector<double> Awkward() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           2.0,
                           100.0,
                           1e-5,
                           1e-4,
                           0.001,
                           123456.0,
                           123456.7,
                           1234567.0,
                           1e15,
                           1e16,
                           1e17,
                           1e21,
                           1e22,
                           1e23,
                           0.1,
                           0.2,
                           0.3,
                           1.0 / 3.0,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           9007199254740993.0,
                           123456789012.5,
                           1.25e-5,
                           0.000123,
                           299792458.0,
                           4.35,
                           0.016666668f,
                           1e-7f};
  // At a power of two the gap to the next double below is half the gap above, so the range in
  // which the shortest digits may be picked is lopsided. The start, -1074, is the smallest
  // subnormal.
  for (int e = -1074; e <= 1023; e += 7) v.push_back(std::ldexp(1.0, e));  // powers of two
  for (int e = -20; e <= 25; ++e) v.push_back(std::pow(10.0, e));
  // The same for floats, from their smallest subnormal; widening to double is exact, so casting
  // back gives the same float.
  for (int e = -149; e <= 127; e += 3) v.push_back(static_cast<double>(std::ldexp(1.0f, e)));
  return v;
}

// Random bits instead of random values spread the numbers over the whole range of exponents. The
// fixed seed gives the same list on each run; infinities and NaNs are dropped.
std::vector<double> RandomDoubles(size_t n) {
  std::mt19937_64 random(7);
  std::vector<double> v;
  while (v.size() < n) {
    const double d = std::bit_cast<double>(random());
    if (std::isfinite(d)) v.push_back(d);
  }
  return v;
}

// Returns 2n values: n from random bit patterns, then n between -50 and 50.
std::vector<float> RandomFloats(size_t n) {
  std::mt19937 random(11);
  std::vector<float> v;
  while (v.size() < n) {
    // The generator's result type may be wider than 32 bits, and bit_cast needs both sizes equal.
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isfinite(f)) v.push_back(f);
  }
  std::uniform_real_distribution<float> play(-50.0f, 50.0f);  // the sizes game values have
  for (size_t i = 0; i < n; ++i) v.push_back(play(random));
  return v;
}

// Compares three notations: the shortest text that reads back to the same value, the general form,
// and fixed with no decimals. The last one has to round, and 0.5, an exact tie, is among the
// values passed in.
void ExpectSameDoubleTexts(double d) {
  EXPECT_EQ(Text([&](char* a, char* b) { return kb::portable::FloatToChars(a, b, d); }),
            Text([&](char* a, char* b) { return std::to_chars(a, b, d); }));
  EXPECT_EQ(Text([&](char* a, char* b) { return kb::portable::FloatToCharsGeneral(a, b, d); }),
            Text([&](char* a, char* b) { return std::to_chars(a, b, d, std::chars_format::general); }));
  EXPECT_EQ(Text([&](char* a, char* b) { return kb::portable::FloatToCharsFixed(a, b, d, 0); }),
            Text([&](char* a, char* b) { return std::to_chars(a, b, d, std::chars_format::fixed, 0); }));
}

// Floats need their own check, because the shortest text depends on the type: 0.1f is written as
// 0.1, but widened to double it needs 0.10000000149011612.
void ExpectSameFloatText(float f) {
  EXPECT_EQ(Text([&](char* a, char* b) { return kb::portable::FloatToChars(a, b, f); }),
            Text([&](char* a, char* b) { return std::to_chars(a, b, f); }));
}

TEST(FloatChars, AwkwardValuesReadAsTheLibraryWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double d : Awkward()) {
    SCOPED_TRACE(d);
    ExpectSameDoubleTexts(d);
    ExpectSameDoubleTexts(-d);
    // The neighbours one step away usually need many more digits than the round value between
    // them.
    ExpectSameDoubleTexts(std::nextafter(d, inf));
    ExpectSameDoubleTexts(std::nextafter(d, -inf));
    ExpectSameFloatText(static_cast<float>(d));
    ExpectSameFloatText(std::nextafter(static_cast<float>(d), 1e30f));
  }
  ExpectSameDoubleTexts(inf);
  ExpectSameDoubleTexts(-inf);
  // Comparing texts lets NaN be checked too, although NaN never equals itself as a number.
  ExpectSameDoubleTexts(std::nan(""));
}

TEST(FloatChars, RandomBitPatternsReadAsTheLibraryWritesThem) {
  for (double d : RandomDoubles(20000)) {
    SCOPED_TRACE(d);
    ExpectSameDoubleTexts(d);
  }
  for (float f : RandomFloats(20000)) {
    SCOPED_TRACE(f);
    ExpectSameFloatText(f);
  }
}

TEST(FloatChars, ShortRoomIsRefusedNotOverrun) {
  char text[4] = {'#', '#', '#', '#'};
  // 0.125 needs five characters and is given three; the fourth element lies just past that room
  // and shows whether anything was written beyond it.
  const auto r = kb::portable::FloatToChars(text, text + 3, 0.125);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(text[3], '#');
}

TEST(FloatChars, ReadingFloatsMatchesTheLibrary) {
  // Besides plain numbers, these hold texts that are read only in part: "0.125x" stops at the x,
  // "1e" reads as 1 and leaves the e, "12,5" stops at the comma. Others are refused, such as "+1"
  // and " 1", or lie out of range, such as "1e999".
  const std::string inputs[] = {"1",     "-2.5",  "0.125x", ".5",   "5.",   "1e3",    "1e",     "1e+",
                                "-1E-2", "+1",    " 1",     "",     "-",    ".",      "inf",    "-Infinity",
                                "nan",   "1e999", "1e-999", "0x10", "12,5", "3.4e38", "007.50", "1.5e+2z"};
  for (const std::string& s : inputs) {
    SCOPED_TRACE(s);
    // No input reads as -7, so a value still at -7 was not written.
    float mine = -7.0f, theirs = -7.0f;
    const auto a = kb::portable::FloatFromChars(s.data(), s.data() + s.size(), mine);
    const auto b = std::from_chars(s.data(), s.data() + s.size(), theirs);
    EXPECT_EQ(a.ec, b.ec);
    // The end positions must agree as well, since a caller goes on parsing from there.
    EXPECT_EQ(a.ptr - s.data(), b.ptr - s.data());
    if (b.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(mine, theirs);
    }
    if (b.ec != std::errc()) {
      EXPECT_EQ(mine, -7.0f) << "a failed read leaves the value alone";
    }
  }
  for (const std::string& s : inputs) {
    SCOPED_TRACE(s);
    double mine = -7.0, theirs = -7.0;
    const auto a = kb::portable::FloatFromChars(s.data(), s.data() + s.size(), mine);
    const auto b = std::from_chars(s.data(), s.data() + s.size(), theirs);
    EXPECT_EQ(a.ec, b.ec);
    EXPECT_EQ(a.ptr - s.data(), b.ptr - s.data());
    if (b.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(mine, theirs);
    }
  }
  for (double d : RandomDoubles(2000)) {
    char text[64];
    // The shortest text names exactly one double, so the reader must round to precisely that one.
    const auto end = std::to_chars(text, text + sizeof text, d).ptr;
    double mine = 0, theirs = 0;
    kb::portable::FloatFromChars(text, end, mine);
    std::from_chars(text, end, theirs);
    EXPECT_EQ(mine, theirs) << std::string(text, end);
  }
  for (float f : RandomFloats(2000)) {
    char text[64];
    // Twelve decimals give 13 significant digits, more than the 9 that identify a float, so the
    // reader must also round correctly from longer texts.
    const auto end = std::to_chars(text, text + sizeof text, f, std::chars_format::scientific, 12).ptr;
    float mine = 0, theirs = 0;
    kb::portable::FloatFromChars(text, end, mine);
    std::from_chars(text, end, theirs);
    EXPECT_EQ(mine, theirs) << std::string(text, end);
  }
}

}  // namespace
#endif
