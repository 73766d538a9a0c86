/*
 * Turns a locale name into digit-group and decimal separators and writes whole numbers with them.
 * User fills one process-wide cache on first use by passing the environment's locale name through
 * ForName, and ReadEnvironment refills it. ToGroupedText needs only a NumberLocale, so a caller
 * can format for a language other than the user's.
 */
#include "common/NumberLocale.h"

#include <cstdlib>
#include <optional>

namespace AddOns {

namespace {

// A string, not a char, because these marks take more than one byte in UTF-8.
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kApostrophe = "\u2019";

struct Entry {
  std::string_view language;  // "de", or "de_CH" where a region writes differently
  const char* group;
  const char* decimal;
};

// Separators of the common phone languages, as their number formats write whole numbers.
constexpr Entry kTable[] = {
    {"en", ",", "."},
    {"ja", ",", "."},
    {"zh", ",", "."},
    {"ko", ",", "."},
    {"th", ",", "."},
    {"he", ",", "."},
    {"hi", ",", "."},
    {"ms", ",", "."},
    {"fil", ",", "."},
    {"de", ".", ","},
    {"de_CH", kApostrophe, "."},
    {"es", ".", ","},
    {"es_MX", ",", "."},
    {"it", ".", ","},
    {"nl", ".", ","},
    {"pt", ".", ","},
    {"pt_PT", kNoBreakSpace, ","},
    {"tr", ".", ","},
    {"id", ".", ","},
    {"da", ".", ","},
    {"el", ".", ","},
    {"vi", ".", ","},
    {"ro", ".", ","},
    {"fr", kNoBreakSpace, ","},
    {"ru", kNoBreakSpace, ","},
    {"uk", kNoBreakSpace, ","},
    {"pl", kNoBreakSpace, ","},
    {"cs", kNoBreakSpace, ","},
    {"sk", kNoBreakSpace, ","},
    {"sv", kNoBreakSpace, ","},
    {"nb", kNoBreakSpace, ","},
    {"no", kNoBreakSpace, ","},
    {"fi", kNoBreakSpace, ","},
    {"hu", kNoBreakSpace, ","},
    {"bg", kNoBreakSpace, ","},
};

// Empty until the first read, which is how User knows to call ReadEnvironment. A reference from
// User stays valid across a later read, but its contents change.
std::optional<NumberLocale>& Cached() {
  static std::optional<NumberLocale> cached;
  return cached;
}

std::string FromEnvironment() {
  // Earlier variables win, and one set to an empty string is skipped like an unset one.
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return {};
}

}  // namespace

NumberLocale NumberLocale::ForName(std::string_view name) {
  NumberLocale locale;
  locale.name = std::string(name);
  // "pt_BR.UTF-8@euro" → "pt_BR"
  const std::string_view base = name.substr(0, name.find_first_of(".@"));
  const std::string_view language = base.substr(0, base.find('_'));
  const Entry* found = nullptr;
  // An exact match wins wherever it stands; the bare language is only a fallback. de_CH first
  // finds de, then replaces it with its own row, while de_AT keeps de.
  for (const Entry& e : kTable) {
    if (e.language == base) {
      found = &e;
      break;
    }
    if (e.language == language && !found) found = &e;
  }
  if (found) {
    locale.groupSeparator = found->group;
    locale.decimalSeparator = found->decimal;
  }
  return locale;
}

const NumberLocale& NumberLocale::User() {
  if (!Cached()) ReadEnvironment();
  return *Cached();
}

void NumberLocale::ReadEnvironment() {
  Cached() = ForName(FromEnvironment());
}

std::string ToGroupedText(long long value, const NumberLocale& locale) {
  const bool negative = value < 0;
  // Through unsigned, so the most negative number has a magnitude too.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const std::string digits = std::to_string(magnitude);
  std::string text = negative ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // Separators go where a multiple of three digits remains: 1234567 gets them before 2 and 5.
    // The i > 0 test keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += locale.groupSeparator;
    text += digits[i];
  }
  return text;
}

}  // namespace AddOns
