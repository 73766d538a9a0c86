/* The __*_finite names are glibc's own ABI: not wanted here. */
#ifndef KB_GLIBC_LIBM_ALIAS_FINITE_H
#define KB_GLIBC_LIBM_ALIAS_FINITE_H
#define libm_alias_finite(from, to)
#endif
