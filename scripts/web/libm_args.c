/* Loaded into the desktop game with LD_PRELOAD: notes every distinct argument the game and Bullet
   pass to the C library's float maths functions, and at exit appends them to the file named by
   KB_LIBM_ARGS, a line "name x [y]" (the arguments' bits in hex) each.  libm_probe --given
   evaluates them in another build (scripts/web/cross_replay.sh --libm).  */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kSinf, kCosf, kSincosf, kTanf, kAsinf, kAcosf, kAtanf, kAtan2f, kExpf, kExp2f, kLog2f, kPowf };
static const char* const kNames[] = {"sinf",  "cosf",   "sincosf", "tanf",  "asinf", "acosf",
                                     "atanf", "atan2f", "expf",    "exp2f", "log2f", "powf"};

#define kSlots (1u << 23)
/* A slot holds function + 1 in the top byte of `which` (0: empty) and the two arguments. */
static struct Slot { uint32_t which, x, y; } slots[kSlots];
static unsigned used;
static volatile int lock_word;

static uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

static void Note(int which, float fx, float fy) {
  const uint32_t x = Bits(fx), y = Bits(fy), tag = (uint32_t)which + 1;
  uint64_t h = ((uint64_t)x * 0x9E3779B97F4A7C15ull) ^ ((uint64_t)y * 0xC2B2AE3D27D4EB4Full) ^ tag;
  h ^= h >> 29;
  while (__sync_lock_test_and_set(&lock_word, 1)) {
  }
  for (uint32_t i = (uint32_t)h & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
    struct Slot* s = &slots[i];
    if (s->which == tag && s->x == x && s->y == y) break;
    if (s->which == 0) {
      if (used + 1 >= kSlots / 2) {
        fprintf(stderr, "libm_args: more than %u distinct arguments\n", kSlots / 2);
        abort();
      }
      *s = (struct Slot){tag, x, y};
      ++used;
      break;
    }
  }
  __sync_lock_release(&lock_word);
}

__attribute__((destructor)) static void Write(void) {
  const char* path = getenv("KB_LIBM_ARGS");
  FILE* out = path ? fopen(path, "a") : NULL;
  if (!out) return;
  for (uint32_t i = 0; i < kSlots; ++i) {
    const struct Slot* s = &slots[i];
    if (s->which == 0) continue;
    const int which = (int)s->which - 1;
    if (which == kAtan2f || which == kPowf)
      fprintf(out, "%s %08x %08x\n", kNames[which], s->x, s->y);
    else
      fprintf(out, "%s %08x\n", kNames[which], s->x);
  }
  fclose(out);
}

static void* Next(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) {
    fprintf(stderr, "libm_args: no %s after this library\n", name);
    abort();
  }
  return f;
}

#define ONE(name, which)                             \
  float name(float x) {                              \
    static float (*real)(float);                     \
    if (!real) real = (float (*)(float))Next(#name); \
    Note(which, x, 0.0f);                            \
    return real(x);                                  \
  }
#define TWO(name, which)                                    \
  float name(float y, float x) {                            \
    static float (*real)(float, float);                     \
    if (!real) real = (float (*)(float, float))Next(#name); \
    Note(which, y, x);                                      \
    return real(y, x);                                      \
  }

ONE(sinf, kSinf)
ONE(cosf, kCosf)
ONE(tanf, kTanf)
ONE(asinf, kAsinf)
ONE(acosf, kAcosf)
ONE(atanf, kAtanf)
ONE(expf, kExpf)
ONE(exp2f, kExp2f)
ONE(log2f, kLog2f)
TWO(atan2f, kAtan2f)
TWO(powf, kPowf)

void sincosf(float x, float* s, float* c) {
  static void (*real)(float, float*, float*);
  if (!real) real = (void (*)(float, float*, float*))Next("sincosf");
  Note(kSincosf, x, 0.0f);
  real(x, s, c);
}
