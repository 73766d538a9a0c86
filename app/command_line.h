#pragma once
// Checks every command's options share (headless, screenshot and the tools built on the
// headless run), so a bad value gets the same one-line answer whichever command it was given to.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "app/headless_runner.h"

namespace kb::app {

// Exit codes of every command (besides kExitLoadFailed and kExitCannotWrite).
constexpr int kExitOk = 0;
constexpr int kExitCannot = 1;  // the command could not do its work (no display for a picture, ...)
constexpr int kExitUsage = 64;  // the command line was wrong (as sysexits.h's EX_USAGE)

// For --help.
std::string ExitCodesText();

// A plain decimal whole number from `min` to `max`: no sign, no hexadecimal or octal prefix, no
// exponent, no spaces.
CLI::Validator WholeNumber(std::uint64_t min, std::uint64_t max);
// A folder for the player's data: not empty; if it exists, a folder; else its nearest existing
// parent is a folder, so it can be made.
CLI::Validator DataFolderPath();

// A file to write: not empty, not a folder (whether it can be written is found out by writing).
CLI::Validator OutputFilePath();

// --assets of every command, with its default (the assets folder of the checkout the program was
// built from) shown as <checkout>/assets rather than as this machine's path.
template <class Path>
CLI::Option* AddAssetsOption(CLI::App& command, Path& assets) {
  return command
      .add_option("--assets", assets,
                  "The assets folder (scenes/, templates/, settings/); default: <checkout>/assets, the "
                  "assets folder of the source checkout this program was built from")
      ->check(CLI::ExistingDirectory);
}

// --verbose of every command: the whole engine log on the console as well.
void AddVerboseOption(CLI::App& command, bool& verbose);

// Parses the command line as CLI11_PARSE does, but any usage error is one line on stderr
// ("kickback: <what>") and kExitUsage; help prints and exits 0. Returns -1 when parsing went
// well and the program goes on.
int ParseOrExit(CLI::App& app, int argc, char** argv);

}  // namespace kb::app
