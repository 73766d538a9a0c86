// The user's number locale: our own table from the environment, and digit-grouped whole numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

#include "common/NumberLocale.h"
#include "support/user_locale.h"

namespace kb::test {
namespace {

// One whole number and the text expected for it under a locale name. An empty name stands for a
// user who has set no locale.
struct GroupCase {
  std::string locale;
  long long value;
  std::string shown;
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing case in words.
void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << c.value << " in " << (c.locale.empty() ? "no locale" : c.locale);
}

class GroupedNumbers : public ::testing::TestWithParam<GroupCase> {};

// The locale is looked up by name and passed in, so these cases do not depend on the environment
// of the machine running them.
TEST_P(GroupedNumbers, ShowTheLocalesDigitGroups) {
  const GroupCase& c = GetParam();
  EXPECT_EQ(AddOns::ToGroupedText(c.value, AddOns::NumberLocale::ForName(c.locale)), c.shown);
}

// Encoding and modifier suffixes do not matter, and a bare "en" is enough. C, POSIX, empty and
// unknown names give no grouping. The smallest long long is written as a subtraction because its
// magnitude does not fit the type; for the same reason, formatting it cannot begin by simply
// negating it.
INSTANTIATE_TEST_SUITE_P(
    Locales, GroupedNumbers,
    ::testing::Values(GroupCase{"en_US.UTF-8", 1234567, "1,234,567"}, GroupCase{"en_GB", 999, "999"},
                      GroupCase{"en", 1000, "1,000"}, GroupCase{"en_US", -1234567, "-1,234,567"},
                      GroupCase{"en_US", 0, "0"}, GroupCase{"de_DE.UTF-8", 12345, "12.345"},
                      GroupCase{"de_CH.UTF-8", 12345, "12\u2019345"},
                      GroupCase{"fr_FR.UTF-8@euro", 12345, "12\u00A0345"},
                      GroupCase{"pt_BR", 1234567, "1.234.567"}, GroupCase{"C.UTF-8", 1234567, "1234567"},
                      GroupCase{"POSIX", 1234567, "1234567"}, GroupCase{"", 1234567, "1234567"},
                      GroupCase{"xx_YY", 1234567, "1234567"},
                      GroupCase{"en_US", -9223372036854775807LL - 1, "-9,223,372,036,854,775,808"}),
    [](const ::testing::TestParamInfo<GroupCase>& param) {
      // The index keeps names unique, since "en_US" occurs more than once.
      std::string name = param.param.locale.empty() ? "unset" : param.param.locale;
      // Characters not allowed in test names become underscores: "en_US.UTF-8" turns into
      // "en_US_UTF_8". The cast is needed because isalnum is undefined for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name + "_" + std::to_string(param.index);
    });

TEST(UserNumberLocale, ComesFromTheFirstOfLcAllLcNumericAndLang) {
  ScopedUserLocale none("");  // LC_ALL empty: the next variable decides
  const char* numeric = std::getenv("LC_NUMERIC");
  // The text is copied because the pointer from getenv may no longer be valid after the setenv
  // below.
  const std::string savedNumeric = numeric ? numeric : "";
  setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  // The variables have to be read again after the change, before User() is asked.
  AddOns::NumberLocale::ReadEnvironment();
  EXPECT_EQ(AddOns::NumberLocale::User().groupSeparator, ".");
  EXPECT_EQ(AddOns::NumberLocale::User().decimalSeparator, ",");
  // A variable that was unset is removed again, not left behind as an empty one.
  numeric ? setenv("LC_NUMERIC", savedNumeric.c_str(), 1) : unsetenv("LC_NUMERIC");
}

}  // namespace
}  // namespace kb::test
