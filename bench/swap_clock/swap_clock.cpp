// A library preloaded into the real game (LD_PRELOAD) that notes the moment of every buffer
// swap, so the window's pace is measured from outside the game, as the display sees it: each
// call of SDL_GL_SwapWindow gets the steady clock's time, in nanoseconds, before SDL's own swap
// runs. At exit the times go to the file named by KB_SWAP_TIMES, one a line.
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Window;

namespace {

constexpr size_t kMostSwaps = 1 << 16;  // 18 minutes at 60 fps
std::array<int64_t, kMostSwaps> gSwaps;
size_t gCount = 0;

int64_t SteadyNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct WriteAtExit {
  ~WriteAtExit() {
    const char* path = std::getenv("KB_SWAP_TIMES");
    if (!path) return;
    std::FILE* out = std::fopen(path, "w");
    if (!out) return;
    for (size_t i = 0; i < gCount; ++i) std::fprintf(out, "%lld\n", static_cast<long long>(gSwaps[i]));
    std::fclose(out);
  }
} gWriteAtExit;

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (gCount < kMostSwaps) gSwaps[gCount++] = SteadyNanoseconds();
  if (real) real(window);
}
