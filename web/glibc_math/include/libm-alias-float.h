/* __sinf and the like under their public names (sinf). */
#ifndef KB_GLIBC_LIBM_ALIAS_FLOAT_H
#define KB_GLIBC_LIBM_ALIAS_FLOAT_H
#define libm_alias_float(from, to) extern __typeof(from##f) to##f __attribute__((alias(#from "f")));
#endif
