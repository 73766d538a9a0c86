// Floating-point number texts without the standard library's to_chars: the shortest digits are
// found by printing with growing precision and reading back, which gives the same digits as the
// library's shortest-form search, only slower. The game writes such texts into logs and records,
// never every frame.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/compat.h"

namespace kb::portable {
namespace {

// value = digits[0].digits[1..] x 10^exponent, digits without trailing zeros.
struct Decimal {
  char digits[24] = {};
  int count = 0;
  int exponent = 0;
};

// printf's "%.*e" of a finite, non-negative value split into digits and exponent. The decimal
// mark is whatever the locale prints, so anything between the digits is skipped.
Decimal Scientific(double value, int precision) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", precision, value);
  Decimal d;
  const char* p = text;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

void TrimZeros(Decimal& d) {
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

// The decimal one unit up or down in its last digit (down never asked of a lone zero).
Decimal Step(Decimal d, int direction) {
  int i = d.count - 1;
  if (direction > 0) {
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits[0] = '1';
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  } else {
    while (i >= 0 && d.digits[i] == '0') d.digits[i--] = '9';
    if (i >= 0) --d.digits[i];
    if (d.digits[0] == '0' && d.count > 1) {
      std::memmove(d.digits, d.digits + 1, static_cast<size_t>(d.count - 1));
      d.digits[d.count - 1] = '9';
      --d.exponent;
    }
  }
  return d;
}

template <class T>
bool ReadsBack(const Decimal& d, T value) {
  char text[48];
  std::snprintf(text, sizeof text, "%c.%.*se%d", d.digits[0], d.count - 1, d.digits + 1, d.exponent);
  // The locale's decimal mark is what strtod expects; printf wrote it only through %e.
  if (char* dot = std::strchr(text, '.')) {
    char mark[8];
    std::snprintf(mark, sizeof mark, "%.1f", 0.5);
    *dot = mark[1];
  }
  if constexpr (sizeof(T) == sizeof(float)) {
    return std::strtof(text, nullptr) == value;
  } else {
    return std::strtod(text, nullptr) == value;
  }
}

// The fewest digits that read back as value; among those the nearest to it, which printf's
// correct rounding gives, or else its neighbour on the wider side of a power of two.
template <class T>
Decimal Shortest(T value) {
  constexpr int kMostDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  for (int digits = 1; digits < kMostDigits; ++digits) {
    Decimal d = Scientific(static_cast<double>(value), digits - 1);
    if (ReadsBack(d, value)) {
      TrimZeros(d);
      return d;
    }
    for (int direction : {1, -1}) {
      Decimal n = Step(d, direction);
      if (n.count == digits && ReadsBack(n, value)) {
        TrimZeros(n);
        return n;
      }
    }
  }
  Decimal d = Scientific(static_cast<double>(value), kMostDigits - 1);
  TrimZeros(d);
  return d;
}

std::string ScientificText(const Decimal& d) {
  std::string out(1, d.digits[0]);
  if (d.count > 1) {
    out += '.';
    out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return out + exponent;
}

std::string FixedText(const Decimal& d) {
  const std::string digits(d.digits, static_cast<size_t>(d.count));
  if (d.exponent < 0) return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + digits;
  if (d.exponent >= d.count - 1)
    return digits + std::string(static_cast<size_t>(d.exponent - d.count + 1), '0');
  return digits.substr(0, static_cast<size_t>(d.exponent + 1)) + "." +
         digits.substr(static_cast<size_t>(d.exponent + 1));
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// Infinities and NaNs as the library writes them; false for a finite value.
bool NonFinite(double value, std::string& text) {
  if (std::isfinite(value)) return false;
  text = std::signbit(value) ? "-" : "";
  text += std::isnan(value) ? "nan" : "inf";
  return true;
}

enum class Style { Shortest, General };

template <class T>
std::to_chars_result ShortestText(char* first, char* last, T value, Style style) {
  std::string text;
  if (NonFinite(static_cast<double>(value), text)) return Put(first, last, text);
  const Decimal d = Shortest(std::fabs(value));
  std::string body;
  if (style == Style::General) {
    body = d.exponent >= -4 && d.exponent < 6 ? FixedText(d) : ScientificText(d);
  } else {
    std::string fixed = FixedText(d);
    std::string scientific = ScientificText(d);
    if (fixed.size() > scientific.size()) {
      body = std::move(scientific);
    } else if (d.exponent >= d.count - 1) {
      // A whole number written out in full shows its exact value, not the shortest digits padded
      // with zeros: 84354523136, not 84354520000.
      char whole[320];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
      body = whole;
    } else {
      body = std::move(fixed);
    }
  }
  return Put(first, last, (std::signbit(value) ? "-" : "") + body);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool StartsWithNoCase(const char* first, const char* last, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(last - first) < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if ((first[i] | 0x20) != word[i]) return false;
  }
  return true;
}

// Where the longest number from first ends ("-1.5e3", "2.", ".5"); first when none starts there.
const char* NumberEnd(const char* first, const char* last) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  const char* digitsFrom = p;
  while (p < last && IsDigit(*p)) ++p;
  size_t digits = static_cast<size_t>(p - digitsFrom);
  if (p < last && *p == '.') {
    const char* afterMark = ++p;
    while (p < last && IsDigit(*p)) ++p;
    digits += static_cast<size_t>(p - afterMark);
  }
  if (digits == 0) return first;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q < last && IsDigit(*q)) {
      while (q < last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  return p;
}

}  // namespace

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return ShortestText(first, last, value, Style::Shortest);
}

std::to_chars_result FloatToChars(char* first, char* last, double value) {
  return ShortestText(first, last, value, Style::Shortest);
}

std::to_chars_result FloatToCharsGeneral(char* first, char* last, double value) {
  return ShortestText(first, last, value, Style::General);
}

std::to_chars_result FloatToCharsFixed(char* first, char* last, double value, int decimals) {
  std::string text;
  if (NonFinite(value, text)) return Put(first, last, text);
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  text.resize(static_cast<size_t>(size) + 1);
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return Put(first, last, text);
}

namespace {

template <class T>
std::from_chars_result ReadFloat(const char* first, const char* last, T& value) {
  const bool negative = first < last && *first == '-';
  const char* word = first + (negative ? 1 : 0);
  if (StartsWithNoCase(word, last, "inf")) {
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {word + (StartsWithNoCase(word, last, "infinity") ? 8 : 3), std::errc()};
  }
  if (StartsWithNoCase(word, last, "nan")) {
    value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
    return {word + 3, std::errc()};
  }
  const char* end = NumberEnd(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  std::string text(first, end);
  // strtof reads the locale's decimal mark.
  if (const size_t dot = text.find('.'); dot != std::string::npos) {
    char mark[8];
    std::snprintf(mark, sizeof mark, "%.1f", 0.5);
    text[dot] = mark[1];
  }
  errno = 0;
  T read;
  if constexpr (sizeof(T) == sizeof(float)) {
    read = std::strtof(text.c_str(), nullptr);
  } else {
    read = std::strtod(text.c_str(), nullptr);
  }
  if (errno == ERANGE && (std::isinf(read) || read == 0)) return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc()};
}

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return ReadFloat(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return ReadFloat(first, last, value);
}

}  // namespace kb::portable
