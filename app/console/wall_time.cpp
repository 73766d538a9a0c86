/*
 * Picks unit and decimals by size, with limits at the rounding edges: 9.96 ms prints as "10 ms",
 * not "10.0 ms".
 */
#include "app/console/wall_time.h"

#include <cstdio>

namespace kb::app {

std::string WallTimeText(double seconds) {
  char text[48];
  const double ms = seconds * 1000.0;
  if (ms < 9.95)
    std::snprintf(text, sizeof text, "%.1f ms", ms);
  else if (ms < 999.5)
    std::snprintf(text, sizeof text, "%.0f ms", ms);
  else
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

}  // namespace kb::app
