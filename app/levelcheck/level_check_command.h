#pragma once
// The command line of `kickback check-levels`.
#include <CLI/CLI.hpp>

#include "app/levelcheck/level_check.h"

namespace kb::app {

struct LevelCheckCommand {
  LevelCheckRun run;
  CLI::App* command = nullptr;

  void Add(CLI::App& app);
  int Run() { return RunLevelCheck(run); }
};

}  // namespace kb::app
