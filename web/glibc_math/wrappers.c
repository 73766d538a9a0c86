/* The public entry points that glibc keeps in wrappers of its own (math/w_*f_compat.c): outside
   [-1, 1] asinf and acosf return a positive quiet NaN with errno EDOM; otherwise the routine's
   result is returned untouched. */
#include <errno.h>
#include <math.h>

#include "math_private.h"

float asinf(float x) {
  if (__builtin_expect(isgreater(fabsf(x), 1.0f), 0)) {
    errno = EDOM;
    return NAN;
  }
  return __ieee754_asinf(x);
}

float acosf(float x) {
  if (__builtin_expect(isgreater(fabsf(x), 1.0f), 0)) {
    errno = EDOM;
    return NAN;
  }
  return __ieee754_acosf(x);
}

float atan2f(float y, float x) {
  const float z = __ieee754_atan2f(y, x);
  if (__builtin_expect(z == 0.0f && y != 0.0f && isfinite(x), 0)) errno = ERANGE;
  return z;
}

/* e_expf.c is built as kb_glibc_expf (its own aliases are glibc's versioned symbols). */
float kb_glibc_expf(float);
float expf(float x) { return kb_glibc_expf(x); }
