/* Raises the underflow flag for tiny results: flags only, never the value. */
#ifndef KB_GLIBC_MATH_UNDERFLOW_H
#define KB_GLIBC_MATH_UNDERFLOW_H
#include <float.h>
#include <math.h>

#include "math-barriers.h"
#define math_check_force_underflow(x)                   \
  do {                                                  \
    if (fabsf(x) < FLT_MIN) math_force_eval((x) * (x)); \
  } while (0)
#endif
