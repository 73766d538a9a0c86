#pragma once
// Records what the game writes to its development log (AddOns::Debugger) while it lives, then
// puts the previous sink back. The shipped build writes those lines nowhere, so this is the
// only way to see them.
//
//   kb::test::DevLogCapture devLog;
//   ...;
//   EXPECT_EQ(devLog.CountContaining("UserCash unexpectedly negative"), 1);
#include <string>
#include <string_view>
#include <vector>

#include "common/Debugger.h"
#include "support/log_capture.h"

namespace kb::test {

class DevLogCapture {
 public:
  DevLogCapture();
  ~DevLogCapture();
  DevLogCapture(const DevLogCapture&) = delete;
  DevLogCapture& operator=(const DevLogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return _lines; }
  int CountContaining(std::string_view part) const;
  // Lines that are exactly this text.
  int CountExactly(std::string_view text) const;
  bool Contains(std::string_view part) const { return CountContaining(part) > 0; }
  void Clear() { _lines.clear(); }
  std::string Dump() const;

 private:
  std::vector<LogLine> _lines;
  AddOns::Debugger::Sink _previous;
};

}  // namespace kb::test
