#pragma once
// How the player's device writes numbers: the digit-group and decimal separators of the user's
// language, taken once at start from LC_ALL, LC_NUMERIC or LANG (the first that is set).
//
// Our own small table, not the C++ named locales: a fresh machine has only the C locale
// installed, and the process's global locale stays "C" because the loaders' number parsing and
// every file the game writes for itself depend on it. An unset, "C"/"POSIX" or unknown language
// gives plain digits with a decimal point.
#include <string>
#include <string_view>

namespace AddOns {

struct NumberLocale {
  std::string name;            // as found in the environment, e.g. "de_DE.UTF-8"; "" if none
  std::string groupSeparator;  // between groups of three digits; "" for plain digits
  std::string decimalSeparator = ".";

  // The user's, read from the environment on first use.
  static const NumberLocale& User();
  // Reads the environment again (start-up of a test that sets it).
  static void ReadEnvironment();
  // For a locale name such as "fr_FR.UTF-8", "pt_BR" or "en".
  static NumberLocale ForName(std::string_view name);
};

// An integer with digit groups and no decimals: 1234567 → "1,234,567" in English.
std::string ToGroupedText(long long value, const NumberLocale& locale = NumberLocale::User());

}  // namespace AddOns
