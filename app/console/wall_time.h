#pragma once
// A wall-clock duration as a run's summary prints it, with digits that still mean something
// when a headless run takes a few milliseconds: "0.4 ms", "14 ms", "2.35 s".
#include <string>

namespace kb::app {

std::string WallTimeText(double seconds);

}  // namespace kb::app
