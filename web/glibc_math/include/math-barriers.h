/* Keep a value's evaluation where the source has it (only the floating-point flags hang on it;
   the results are the same either way). */
#ifndef KB_GLIBC_MATH_BARRIERS_H
#define KB_GLIBC_MATH_BARRIERS_H
#define math_opt_barrier(x)           \
  ({                                  \
    volatile __typeof(x) kb_x_ = (x); \
    kb_x_;                            \
  })
#define math_force_eval(x)            \
  do {                                \
    volatile __typeof(x) kb_x_ = (x); \
    (void)kb_x_;                      \
  } while (0)
#endif
