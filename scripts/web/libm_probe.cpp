// The C library's mathematical functions over the same arguments in every build: writes each
// result's bits to a file, so that two builds' files show which functions give other last bits
// (scripts/web/cross_replay.sh --libm compares the desktop's glibc with the browser build's).
//   libm_probe OUT [COUNT]      COUNT arguments per function (default 200,000)
//   libm_probe --compare A B    per function: how many results differ between two such files
//   libm_probe --every NAME     a hash of NAME's results for every float that is not a NaN (a
//                               NaN result counts as one value): minutes, for one function each
//   libm_probe --given ARGS OUT the results for the arguments in ARGS (lines "name x [y]" in hex,
//                               as scripts/web/libm_args.c notes them in the running game)
// The file: per function a line "name size count" and then count results of size bytes each.
// The arguments cover the ranges the game and Bullet call them with (half angles, whole turns,
// unit values near the ends of their range, the camera's field of view, powers of a kept share).
#include <math.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kDefaultCount = 200000;
uint64_t state = 0x9E3779B97F4A7C15ull;

// A fixed sequence, the same in every build (no library mapping involved).
double Uniform(double low, double high) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return low + (high - low) * static_cast<double>(state >> 11) * 0x1.0p-53;
}

// One of several ranges in turn, so that each gets a share of the arguments.
float FromRanges(long i, std::initializer_list<std::pair<double, double>> ranges) {
  const auto& range = ranges.begin()[static_cast<size_t>(i) % ranges.size()];
  return static_cast<float>(Uniform(range.first, range.second));
}

// Called through pointers the compiler cannot see through: GCC would otherwise join a sine and
// a cosine of one argument into one sincosf call, which is itself under test here.
float (*volatile sin_f)(float) = sinf;
float (*volatile cos_f)(float) = cosf;
void (*volatile sincos_f)(float, float*, float*) = sincosf;
float (*volatile tan_f)(float) = tanf;
float (*volatile asin_f)(float) = asinf;
float (*volatile acos_f)(float) = acosf;
float (*volatile atan_f)(float) = atanf;
float (*volatile atan2_f)(float, float) = atan2f;
float (*volatile exp_f)(float) = expf;
float (*volatile exp2_f)(float) = exp2f;
float (*volatile log2_f)(float) = log2f;
float (*volatile pow_f)(float, float) = powf;
double (*volatile sin_d)(double) = sin;
double (*volatile atan2_d)(double, double) = atan2;

float Angle(long i) {
  return FromRanges(i, {{-0.5, 0.5}, {-7.0, 7.0}, {-200.0, 200.0}, {-0.01, 0.01}});
}
float Unit(long i) {
  return FromRanges(i, {{-1.0, 1.0}, {0.999, 1.0}, {-1.0, -0.999}, {-0.1, 0.1}});
}
float Slope(long i) {
  return FromRanges(i, {{-5.0, 5.0}, {-1000.0, 1000.0}, {-0.05, 0.05}});
}
float Side(long i) {
  return FromRanges(i, {{-5.0, 5.0}, {-0.01, 0.01}, {-200.0, 200.0}});
}

struct Function {
  const char* name;
  size_t size;
  void (*write)(long i, unsigned char* out);
};

template <class Result>
void Put(unsigned char* out, Result value) {
  std::memcpy(out, &value, sizeof value);
}

const Function kFunctions[] = {
    {"sinf", 4, [](long i, unsigned char* o) { Put(o, sin_f(Angle(i))); }},
    {"cosf", 4, [](long i, unsigned char* o) { Put(o, cos_f(Angle(i))); }},
    {"sincosf", 8,
     [](long i, unsigned char* o) {
       float s, c;
       sincos_f(Angle(i), &s, &c);
       Put(o, s);
       Put(o + 4, c);
     }},
    {"tanf", 4,
     [](long i, unsigned char* o) {
       Put(o, tan_f(FromRanges(i, {{-1.5, 1.5}, {-7.0, 7.0}})));
     }},
    {"asinf", 4, [](long i, unsigned char* o) { Put(o, asin_f(Unit(i))); }},
    {"acosf", 4, [](long i, unsigned char* o) { Put(o, acos_f(Unit(i))); }},
    {"atanf", 4, [](long i, unsigned char* o) { Put(o, atan_f(Slope(i))); }},
    {"atan2f", 4,
     [](long i, unsigned char* o) {
       const float y = Side(i);
       Put(o, atan2_f(y, Side(i / 3 + 1)));
     }},
    {"expf", 4,
     [](long i, unsigned char* o) {
       Put(o, exp_f(FromRanges(i, {{-20.0, 20.0}, {-1.0, 1.0}})));
     }},
    {"exp2f", 4,
     [](long i, unsigned char* o) {
       Put(o, exp2_f(FromRanges(i, {{-20.0, 20.0}, {-1.0, 1.0}})));
     }},
    {"log2f", 4,
     [](long i, unsigned char* o) {
       Put(o, log2_f(FromRanges(i, {{0.0, 100.0}, {0.5, 2.0}})));
     }},
    {"powf", 4,
     [](long i, unsigned char* o) {
       const float base = FromRanges(i, {{0.0, 1.0}, {0.0, 10.0}});
       Put(o, pow_f(base, FromRanges(i, {{0.0, 120.0}, {-3.0, 3.0}})));
     }},
    // Not called by the game: shown because the libraries differ there too.
    {"sin", 8, [](long i, unsigned char* o) { Put(o, sin_d(static_cast<double>(Angle(i)))); }},
    {"atan2", 8,
     [](long i, unsigned char* o) {
       const double y = Side(i);
       Put(o, atan2_d(y, static_cast<double>(Side(i / 3 + 1))));
     }},
};

int Write(const char* path, long count) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::fprintf(stderr, "libm_probe: cannot write %s\n", path);
    return 1;
  }
  std::vector<unsigned char> record(16);
  for (const Function& function : kFunctions) {
    std::fprintf(out, "%s %zu %ld\n", function.name, function.size, count);
    for (long i = 0; i < count; ++i) {
      function.write(i, record.data());
      std::fwrite(record.data(), 1, function.size, out);
    }
  }
  // sincosf must give what sinf and cosf give, as the desktop's compiler joins the two calls
  // where the browser build's does not.
  long apart = 0;
  for (long i = 0; i < count; ++i) {
    const float angle = Angle(i);
    float s, c;
    sincos_f(angle, &s, &c);
    const float s1 = sin_f(angle), c1 = cos_f(angle);
    apart += std::memcmp(&s, &s1, 4) != 0 || std::memcmp(&c, &c1, 4) != 0;
  }
  std::printf("sincosf differs from sinf and cosf for %ld of %ld arguments\n", apart, count);
  return std::fclose(out) == 0 ? 0 : 1;
}

int Compare(const char* first, const char* second) {
  std::FILE* a = std::fopen(first, "rb");
  std::FILE* b = std::fopen(second, "rb");
  if (!a || !b) {
    std::fprintf(stderr, "libm_probe: cannot read %s\n", a ? second : first);
    return 1;
  }
  std::string line;
  char name[64], other[64];
  size_t size = 0, other_size = 0;
  long count = 0, other_count = 0;
  std::vector<unsigned char> ra(16), rb(16);
  bool first_entry = true;
  while (std::fscanf(a, "%63s %zu %ld", name, &size, &count) == 3) {
    if (std::fscanf(b, "%63s %zu %ld", other, &other_size, &other_count) != 3 ||
        std::strcmp(name, other) != 0 || size != other_size || count != other_count || size > ra.size()) {
      std::fprintf(stderr, "libm_probe: %s and %s do not hold the same functions (at %s)\n", first, second,
                   name);
      return 1;
    }
    std::fgetc(a);
    std::fgetc(b);
    long differ = 0;
    for (long i = 0; i < count; ++i) {
      if (std::fread(ra.data(), 1, size, a) != size || std::fread(rb.data(), 1, size, b) != size) {
        std::fprintf(stderr, "libm_probe: %s or %s ends inside %s\n", first, second, name);
        return 1;
      }
      differ += std::memcmp(ra.data(), rb.data(), size) != 0;
    }
    std::printf("%s%s %ld", first_entry ? "" : ", ", name, differ);
    first_entry = false;
  }
  std::printf("\n");
  return 0;
}

// Every float but the NaNs, both signs: 2^32 - 2^24 arguments.
int Every(const char* name) {
  struct Whole {
    const char* name;
    void (*results)(float x, float* out);
  };
  static const Whole kWhole[] = {
      {"sinf", [](float x, float* out) { out[0] = out[1] = sin_f(x); }},
      {"cosf", [](float x, float* out) { out[0] = out[1] = cos_f(x); }},
      {"sincosf", [](float x, float* out) { sincos_f(x, &out[0], &out[1]); }},
      // Hashes as sincosf does when both agree with it.
      {"sinf+cosf",
       [](float x, float* out) {
         out[0] = sin_f(x);
         out[1] = cos_f(x);
       }},
      {"tanf", [](float x, float* out) { out[0] = out[1] = tan_f(x); }},
      {"asinf", [](float x, float* out) { out[0] = out[1] = asin_f(x); }},
      {"acosf", [](float x, float* out) { out[0] = out[1] = acos_f(x); }},
      {"atanf", [](float x, float* out) { out[0] = out[1] = atan_f(x); }},
      {"expf", [](float x, float* out) { out[0] = out[1] = exp_f(x); }},
      {"exp2f", [](float x, float* out) { out[0] = out[1] = exp2_f(x); }},
      {"log2f", [](float x, float* out) { out[0] = out[1] = log2_f(x); }},
  };
  for (const Whole& whole : kWhole) {
    if (std::strcmp(whole.name, name) != 0) continue;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint64_t bits = 0; bits <= 0xffffffffull; ++bits) {
      if ((bits & 0x7f800000u) == 0x7f800000u && (bits & 0x7fffffu) != 0) continue;
      float x, out[2];
      const uint32_t word = static_cast<uint32_t>(bits);
      std::memcpy(&x, &word, 4);
      whole.results(x, out);
      for (float result : out) {
        uint32_t r;
        std::memcpy(&r, &result, 4);
        if ((r & 0x7f800000u) == 0x7f800000u && (r & 0x7fffffu) != 0) r = 0x7fc00000u;
        hash = (hash ^ r) * 0x100000001b3ull;
      }
    }
    std::printf("%s %016llx\n", name, static_cast<unsigned long long>(hash));
    return 0;
  }
  std::fprintf(stderr, "libm_probe: --every knows no %s\n", name);
  return 64;
}

float FromBits(const std::string& hex) {
  const uint32_t word = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

int Given(const char* args_path, const char* out_path) {
  std::FILE* in = std::fopen(args_path, "r");
  if (!in) {
    std::fprintf(stderr, "libm_probe: cannot read %s\n", args_path);
    return 1;
  }
  struct Calls {
    const char* name;
    size_t size;
    std::vector<std::pair<float, float>> args;
  };
  std::vector<Calls> calls = {{"sinf", 4, {}},  {"cosf", 4, {}},  {"sincosf", 8, {}}, {"tanf", 4, {}},
                              {"asinf", 4, {}}, {"acosf", 4, {}}, {"atanf", 4, {}},   {"atan2f", 4, {}},
                              {"expf", 4, {}},  {"exp2f", 4, {}}, {"log2f", 4, {}},   {"powf", 4, {}}};
  char name[32], x[16], y[16];
  char line[128];
  long number = 0;
  while (std::fgets(line, sizeof line, in)) {
    ++number;
    const int fields = std::sscanf(line, "%31s %15s %15s", name, x, y);
    Calls* found = nullptr;
    for (Calls& c : calls) found = std::strcmp(c.name, name) == 0 ? &c : found;
    if (fields < 2 || !found) {
      std::fprintf(stderr, "libm_probe: %s line %ld is not \"name x [y]\"\n", args_path, number);
      return 1;
    }
    found->args.emplace_back(FromBits(x), fields == 3 ? FromBits(y) : 0.0f);
  }
  std::fclose(in);
  std::FILE* out = std::fopen(out_path, "wb");
  if (!out) return 1;
  for (const Calls& c : calls) {
    std::fprintf(out, "%s %zu %zu\n", c.name, c.size, c.args.size());
    for (const auto& [a, b] : c.args) {
      float r[2] = {0.0f, 0.0f};
      const std::string n = c.name;
      if (n == "sinf") r[0] = sin_f(a);
      if (n == "cosf") r[0] = cos_f(a);
      if (n == "sincosf") sincos_f(a, &r[0], &r[1]);
      if (n == "tanf") r[0] = tan_f(a);
      if (n == "asinf") r[0] = asin_f(a);
      if (n == "acosf") r[0] = acos_f(a);
      if (n == "atanf") r[0] = atan_f(a);
      if (n == "atan2f") r[0] = atan2_f(a, b);
      if (n == "expf") r[0] = exp_f(a);
      if (n == "exp2f") r[0] = exp2_f(a);
      if (n == "log2f") r[0] = log2_f(a);
      if (n == "powf") r[0] = pow_f(a, b);
      std::fwrite(r, 1, c.size, out);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return Compare(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--every") == 0) return Every(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--given") == 0) return Given(argv[2], argv[3]);
  if (argc == 2 || argc == 3) {
    const long count = argc == 3 ? std::atol(argv[2]) : kDefaultCount;
    if (count > 0) return Write(argv[1], count);
  }
  std::fprintf(stderr, "usage: libm_probe OUT [COUNT] | --compare A B | --every NAME | --given ARGS OUT\n");
  return 64;
}
