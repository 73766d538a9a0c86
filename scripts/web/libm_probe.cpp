// The C library's mathematical functions over the same 200,000 arguments each: writes every
// result's bits to the file given, so two builds' files show which functions give other last
// bits (scripts/web/cross_replay.sh compares the desktop's glibc with the browser build's musl).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kArguments = 200000;
uint64_t state = 0x9E3779B97F4A7C15ull;

// A fixed sequence, the same in both builds (no library mapping involved).
double Uniform(double low, double high) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return low + (high - low) * static_cast<double>(state >> 11) * 0x1.0p-53;
}

template <class Result>
void Write(std::FILE* out, const char* name, Result value) {
  std::fprintf(out, "%s ", name);
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  for (unsigned char b : bytes) std::fprintf(out, "%02x", b);
  std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: libm_probe OUT\n");
    return 64;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  for (int i = 0; i < kArguments; ++i) {
    const float angle = static_cast<float>(Uniform(-7.0, 7.0));
    const float unit = static_cast<float>(Uniform(-1.0, 1.0));
    const float y = static_cast<float>(Uniform(-5.0, 5.0)), x = static_cast<float>(Uniform(-5.0, 5.0));
    const float keep = static_cast<float>(Uniform(0.0, 1.0)), power = static_cast<float>(Uniform(0.0, 120.0));
    const float positive = static_cast<float>(Uniform(0.0, 100.0));
    Write(out, "sinf", std::sin(angle));
    Write(out, "cosf", std::cos(angle));
    Write(out, "tanf", std::tan(angle * 0.2f));
    Write(out, "asinf", std::asin(unit));
    Write(out, "acosf", std::acos(unit));
    Write(out, "atanf", std::atan(y));
    Write(out, "atan2f", std::atan2(y, x));
    Write(out, "powf", std::pow(keep, power));
    Write(out, "expf", std::exp(y));
    Write(out, "exp2f", std::exp2(y));
    Write(out, "log2f", std::log2(positive));
    Write(out, "sqrtf", std::sqrt(positive));
    Write(out, "sin", std::sin(static_cast<double>(angle)));
    Write(out, "cos", std::cos(static_cast<double>(angle)));
    Write(out, "atan2", std::atan2(static_cast<double>(y), static_cast<double>(x)));
    Write(out, "acos", std::acos(static_cast<double>(unit)));
    Write(out, "pow", std::pow(static_cast<double>(keep), static_cast<double>(power)));
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
