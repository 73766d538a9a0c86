#pragma once
// What the game needs from the C++ library and one older library lacks: the web build's libc++ 13
// has coroutines only under std::experimental and no floating-point to_chars / from_chars. Every
// build includes this header; the desktop builds pass straight through to the standard library,
// the older one gets the same names and byte-for-byte the same number texts.
#include <charconv>
#include <string_view>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
namespace kb {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace kb
#else
#include <experimental/coroutine>
namespace kb {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace kb
#endif

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define KB_STD_FLOAT_CHARS 1
#else
#define KB_STD_FLOAT_CHARS 0
#endif

namespace kb {

// The shortest text that reads back as the same value, as std::to_chars(first, last, value)
// writes it: fixed or scientific, whichever is shorter ("0.5", "100", "1e+06", "1e-05").
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
// The shortest digits in the style of printf's %g (fixed for exponents -4..5).
std::to_chars_result FloatToCharsGeneral(char* first, char* last, double value);
// A fixed number of decimals, as printf's "%.*f".
std::to_chars_result FloatToCharsFixed(char* first, char* last, double value, int decimals);
// A float read as std::from_chars reads it: no leading blanks or '+', the longest number that
// fits, out of range is std::errc::result_out_of_range.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

// The library-free forms behind the functions above; the older library uses these, and the tests
// hold them to the standard library's texts.
namespace portable {
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToCharsGeneral(char* first, char* last, double value);
std::to_chars_result FloatToCharsFixed(char* first, char* last, double value, int decimals);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
}  // namespace portable

#if KB_STD_FLOAT_CHARS
inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
inline std::to_chars_result FloatToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
inline std::to_chars_result FloatToCharsGeneral(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::general);
}
inline std::to_chars_result FloatToCharsFixed(char* first, char* last, double value, int decimals) {
  return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return portable::FloatToChars(first, last, value);
}
inline std::to_chars_result FloatToChars(char* first, char* last, double value) {
  return portable::FloatToChars(first, last, value);
}
inline std::to_chars_result FloatToCharsGeneral(char* first, char* last, double value) {
  return portable::FloatToCharsGeneral(first, last, value);
}
inline std::to_chars_result FloatToCharsFixed(char* first, char* last, double value, int decimals) {
  return portable::FloatToCharsFixed(first, last, value, decimals);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return portable::FloatFromChars(first, last, value);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return portable::FloatFromChars(first, last, value);
}
#endif

}  // namespace kb
