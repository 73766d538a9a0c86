/* Included ahead of every glibc source built here: what glibc's own build gives its maths
   files (its internal headers and configuration) and the C library at hand does not. */
#ifndef KB_GLIBC_SHIM_H
#define KB_GLIBC_SHIM_H

#include <errno.h>
#include <stdint.h>

#ifndef __glibc_likely
#define __glibc_likely(cond) __builtin_expect((cond), 1)
#define __glibc_unlikely(cond) __builtin_expect((cond), 0)
#endif
#define attribute_hidden
#define __set_errno(value) (errno = (value))

/* glibc's error helpers, renamed so that they never meet the C library's own of these names
   (the same values; only errno is set differently). */
#define __math_invalidf kb_glibc_math_invalidf
#define __math_divzerof kb_glibc_math_divzerof
#define __math_oflowf kb_glibc_math_oflowf
#define __math_uflowf kb_glibc_math_uflowf
#define __math_may_uflowf kb_glibc_math_may_uflowf
/* musl's exp2f reads a table of this name laid out otherwise: ours must not stand in for it. */
#define __exp2f_data kb_glibc_exp2f_data

#endif
