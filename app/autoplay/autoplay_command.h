#pragma once
// The command line of `kickback autoplay`.
#include <CLI/CLI.hpp>
#include <string>

#include "app/autoplay/autoplay.h"

namespace kb::app {

struct AutoplayCommand {
  AutoplayRun run;
  uint32_t seed = 0;
  std::string dataDir;
  CLI::App* command = nullptr;
  CLI::Option* seedOption = nullptr;

  void Add(CLI::App& app);
  // The process exit code.
  int Run();
};

}  // namespace kb::app
