/* Every float and double operation is evaluated in its own type here (FLT_EVAL_METHOD 0). */
#ifndef KB_GLIBC_MATH_NARROW_EVAL_H
#define KB_GLIBC_MATH_NARROW_EVAL_H
#define math_narrow_eval(x) (x)
#endif
