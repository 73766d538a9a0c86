/* The word access and the internal entry points the glibc float routines use. */
#ifndef KB_GLIBC_MATH_PRIVATE_H
#define KB_GLIBC_MATH_PRIVATE_H

#include <math.h>
#include <stdint.h>

/* Both members share the same four bytes, so writing one and reading the other moves bits without
   numeric conversion: 1.0f reads back as 0x3f800000. */
typedef union {
  float value;
  uint32_t word;
} ieee_float_shape_type;

/* A double passed as d is rounded to float before its bits are read. */
#define GET_FLOAT_WORD(i, d)    \
  do {                          \
    ieee_float_shape_type gf_u; \
    gf_u.value = (d);           \
    (i) = gf_u.word;            \
  } while (0)

#define SET_FLOAT_WORD(d, i)    \
  do {                          \
    ieee_float_shape_type sf_u; \
    sf_u.word = (i);            \
    (d) = sf_u.value;           \
  } while (0)

/* The public asinf gets here only when |x| is not greater than 1, which lets NaN through. */
float __ieee754_asinf(float);
float __ieee754_acosf(float);
float __ieee754_atan2f(float, float);
float __kernel_tanf(float, float, int);
float __atanf(float);

#endif
