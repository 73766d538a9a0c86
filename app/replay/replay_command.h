#pragma once
// The command line of `kickback replay FILE [--assets A]`.
#include <CLI/CLI.hpp>

#include "app/replay/replay_player.h"

namespace kb::app {

// Adds the subcommand; `run` is filled when it is parsed.
CLI::App* AddReplayCommand(CLI::App& app, ReplayRun& run);

}  // namespace kb::app
