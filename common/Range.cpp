/*
 * Describes Range to the engine's schema under the names min and max.
 */
#include "common/Range.h"

KB_STRUCT(Range, s) {
  s.Field("min", &Range::min);
  s.Field("max", &Range::max);
}
