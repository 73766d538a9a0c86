/*
 * Checks both ways a toast can go: to the overlay callback while one is set, together with the
 * seconds to show it, and otherwise into the log as one info line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android.h"
#include "support/log_capture.h"

namespace kb {
namespace {

TEST(AndroidToast, HeadlessTheMessageBecomesOneLogLine) {
  test::LogCapture log;
  Android::ShowToast("Level saved");
  ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.lines()[0].text, "Toast: Level saved");
}

TEST(AndroidToast, WithAnOverlayTheWindowShowsItBrieflyInsteadOfTheLog) {
  test::LogCapture log;
  std::vector<std::pair<std::string, float>> shown;
  Android::SetToastOverlay(
      [&](std::string_view message, float seconds) { shown.emplace_back(message, seconds); });
  Android::ShowToast("No connection");
  // An empty function removes the overlay. The callback refers to the local list shown, so it must
  // be gone before the test returns.
  Android::SetToastOverlay({});
  Android::ShowToast("after the window closed");

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "No connection");
  EXPECT_FLOAT_EQ(shown[0].second, Android::kShortToastSeconds);
  ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
  EXPECT_EQ(log.lines()[0].text, "Toast: after the window closed");
}

}  // namespace
}  // namespace kb
