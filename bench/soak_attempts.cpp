// Soak: level attempts as `kickback check-levels` plays them, each in an engine and a data folder
// of its own, the bot playing the level with the next style. Resident memory and the bytes held
// from malloc are read between attempts; the run fails when resident memory after the last
// attempt is 1% or more above what it was after attempt 100.
//
//   build/release/bench/soak_attempts            1,000 attempts (several minutes)
//   build/release/bench/soak_attempts 300        fewer
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/levelcheck/level_check.h"
#include "bench/process_memory.h"
#include "platform/engine/log.h"

namespace {

constexpr int kLevels = 24;  // the catalogue, played round and round
constexpr uint32_t kSearchSeed = 3;

using kb::bench::HeldKilobytes;
using kb::bench::ResidentKilobytes;

}  // namespace

int main(int argc, char** argv) {
  const int attempts = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (attempts < 100) {
    std::fprintf(stderr, "soak_attempts: at least 100 attempts\n");
    return 1;
  }
  kb::app::LevelCheckRun run;
  run.assetsRoot = KB_ASSETS_DIR;
  run.seed = kSearchSeed;
  long residentAt100 = 0;
  std::printf("%8s %14s %12s\n", "attempt", "resident (KB)", "held (KB)");
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    const int level = (attempt - 1) % kLevels + 1;
    {
      const kb::Log::Sink previous = kb::Log::SetSink([](kb::LogLevel, std::string_view) {});
      const kb::app::AttemptOutcome outcome =
          kb::app::PlayLevelAttempt(level, kb::app::StyleFor(run.seed, level, attempt / kLevels), run);
      if (!outcome.won && outcome.why != "failed" && outcome.why != "stuck") {
        std::fprintf(stderr, "soak_attempts: attempt %d at level %d: %s\n", attempt, level,
                     outcome.why.c_str());
        return 1;
      }
      kb::Log::SetSink(previous);
    }
    if (attempt % 100 != 0 && attempt != attempts) continue;
    const long resident = ResidentKilobytes();
    std::printf("%8d %14ld %12ld\n", attempt, resident, HeldKilobytes());
    std::fflush(stdout);
    if (attempt == 100) residentAt100 = resident;
  }
  const long resident = ResidentKilobytes();
  const double growth =
      100.0 * static_cast<double>(resident - residentAt100) / static_cast<double>(residentAt100);
  std::printf("resident memory from attempt 100 to %d: %+.2f%% (goal: under 1%%)\n", attempts, growth);
  return growth < 1.0 ? 0 : 1;
}
