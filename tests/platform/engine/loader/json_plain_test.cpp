// The quick read of plain JSON builds exactly what the full parser builds (types, values, key
// order) for every shipped asset and for numbers at the edges, and hands everything else (errors,
// escapes, non-ASCII, repeated keys, deep nesting) to the full parser untouched.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/loader/json_document.h"

namespace kb::loader {
namespace {

// Equal as documents, and of the same kinds throughout: 1, 1u and 1.0 differ, -0.0 and 0.0 differ.
::testing::AssertionResult SameDocument(const Json& a, const Json& b, const std::string& at = "") {
  // The library's own == holds 1, 1u and 1.0 equal, so the kind is compared first. Past this line
  // b has the kind of a, and the branches below need to ask only a.
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name();
  if (a.is_object()) {
    // Equal counts let the loop below test only ai against its end while it advances both
    // iterators.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": member counts differ";
    auto ai = a.items().begin();
    auto bi = b.items().begin();
    for (; ai != a.items().end(); ++ai, ++bi) {
      // Members are paired by position, not looked up by key, so the same members met in another
      // order fail here.
      if (ai.key() != bi.key())
        return ::testing::AssertionFailure() << at << ": key " << ai.key() << " vs " << bi.key();
      // The path grows by one step per level, so a mismatch inside {"a": {"b": [1]}} is reported
      // at /a/b/0.
      if (auto r = SameDocument(ai.value(), bi.value(), at + "/" + ai.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    // Also keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": lengths differ";
    for (size_t i = 0; i < a.size(); ++i)
      if (auto r = SameDocument(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float()) {
    // Compares bits because == would let -0.0 pass for 0.0. A value that is off by the last binary
    // digit fails too, so the quick read has to round exactly as the full parser does.
    if (std::bit_cast<uint64_t>(a.get<double>()) == std::bit_cast<uint64_t>(b.get<double>()))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
  }
  // Strings, booleans, nulls and whole numbers come here. Their kinds already match, so == is
  // exact.
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
}

std::string ReadFile(const std::filesystem::path& file) {
  // Binary mode keeps line ends as they are on disk, on Windows too. A file that cannot be opened
  // gives an empty string, which the quick read refuses (the "Empty" case below), so the caller's
  // assertion fails instead of passing over it.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PlainJson, EveryShippedAssetReadsAsTheFullParserReadsIt) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KB_ASSETS_DIR)) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = ReadFile(entry.path());
    Json quick;
    // A refusal ends the whole test at that file, since there would be nothing to compare. A
    // difference in content, checked next, is only recorded and the walk goes on.
    ASSERT_TRUE(ParsePlainDocument(text, quick))
        << entry.path() << " is plain JSON and should take the quick read";
    EXPECT_TRUE(SameDocument(quick, Json::parse(text))) << entry.path();
    ++files;
  }
  // Without this, a wrong or nearly empty assets folder would pass with little or nothing
  // compared.
  EXPECT_GT(files, 10);
}

// The first of the pair becomes the end of the test's name, so it has to be unique in its list and
// made of letters, digits or underscores. The second is the text to read.
class PlainDocument : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// No expected values are written down: the full parser's result is the expectation. For example,
// 18446744073709551615 still fits an unsigned 64-bit integer, while 18446744073709551616 is one
// too many, so the quick read has to switch to a double at the same point.
TEST_P(PlainDocument, ReadsAsTheFullParserReadsIt) {
  const std::string text = GetParam().second;
  Json quick;
  ASSERT_TRUE(ParsePlainDocument(text, quick)) << text;
  EXPECT_TRUE(SameDocument(quick, Json::parse(text))) << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PlainDocument, ::testing::Values(
    std::make_pair("Literals", R"( [true, false, null, "", "a b/c:d{}[],"] )"),
    std::make_pair("Nesting", "{\"a\":{\"b\":[[],{},[{\"c\":[1,[2,[3]]]}]]},\"z\":0}\n"),
    std::make_pair("WhitespaceEverywhere", " \t\r\n{ \"a\" :\n[ 1 ,\t2 ] , \"b\" : { } }\r\n"),
    std::make_pair("KeyOrderAsWritten", R"({"z": 1, "a": 2, "m": 3})"),
    std::make_pair("WholeNumbers", "[0, -0, 7, -7, 9223372036854775807, -9223372036854775808]"),
    std::make_pair("PastSignedAndUnsigned", "[18446744073709551615, 18446744073709551616, -9223372036854775809]"),
    std::make_pair("Fractions", "[0.1, -0.0, 1.5, 2.50, 0.30000000000000004, 57.29578, -6, 1e2, 1E-2, 1e+2, 2.5e-3]"),
    std::make_pair("DoubleEdges", "[1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, 4.9406564584124654e-324]"),
    std::make_pair("LongDigitStrings", "[3.141592653589793238462643383279502884197, 100000000000000000000000000000.5]"),
    std::make_pair("TopLevelScalar", " 42 ")),
    [](const auto& c) { return std::string(c.param.first); });
// clang-format on

class NotPlain : public ::testing::TestWithParam<std::pair<const char*, std::string>> {};

// Some of these texts are valid JSON (the escapes, the repeated key, the 65 levels) and others are
// errors. The quick read answers false for both and does not say which it met.
TEST_P(NotPlain, IsLeftToTheFullParser) {
  // Starts as a string no case contains, so that even a partly built result left behind by a
  // refused read would show.
  Json out = "untouched";
  EXPECT_FALSE(ParsePlainDocument(GetParam().second, out)) << GetParam().second;
  EXPECT_EQ(out, "untouched");
}

// Nested(2) gives "[[]]": depth counts the arrays, and the innermost is empty.
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, NotPlain, ::testing::Values(
    std::make_pair("Empty", std::string("")),
    std::make_pair("OnlySpace", std::string("  \n")),
    std::make_pair("Escape", std::string(R"({"a": "line\nbreak"})")),
    std::make_pair("UnicodeEscape", std::string(R"(["\u00e9"])")),
    std::make_pair("PastAscii", std::string("[\"caf\xc3\xa9\"]")),
    std::make_pair("ControlCharacter", std::string("[\"a\tb\"]")),
    std::make_pair("ByteOrderMark", std::string("\xef\xbb\xbf{}")),
    std::make_pair("RepeatedKey", std::string(R"({"a": 1, "b": 2, "a": 3})")),
    std::make_pair("TrailingComma", std::string("[1, 2,]")),
    std::make_pair("TrailingCommaInObject", std::string(R"({"a": 1,})")),
    std::make_pair("LeadingZero", std::string("[01]")),
    std::make_pair("BareDot", std::string("[1.]")),
    std::make_pair("DotFirst", std::string("[.5]")),
    std::make_pair("PlusSign", std::string("[+1]")),
    std::make_pair("EmptyExponent", std::string("[1e]")),
    std::make_pair("OutOfRange", std::string("[1e309]")),
    std::make_pair("NotANumber", std::string("[NaN]")),
    std::make_pair("TextAfter", std::string("{} {}")),
    std::make_pair("Comment", std::string("// note\n{}")),
    std::make_pair("Unterminated", std::string(R"({"a": "b)")),
    std::make_pair("UnclosedArray", std::string("[1, 2")),
    std::make_pair("MissingColon", std::string(R"({"a" 1})")),
    std::make_pair("KeyNotString", std::string("{a: 1}")),
    std::make_pair("MisspeltLiteral", std::string("[tru]")),
    std::make_pair("DeepNesting", Nested(65))),
    [](const auto& c) { return std::string(c.param.first); });
// clang-format on

TEST(PlainJson, NestingUpToItsDepthIsRead) {
  // Together with the refusal of Nested(65) above, this pins the bound exactly: 64 levels are
  // read, 65 are not.
  Json out;
  ASSERT_TRUE(ParsePlainDocument(Nested(64), out));
  EXPECT_TRUE(SameDocument(out, Json::parse(Nested(64))));
}

}  // namespace
}  // namespace kb::loader
