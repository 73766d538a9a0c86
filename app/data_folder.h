#pragma once
#include <filesystem>

namespace kb::app {

// The player's data folder: $XDG_DATA_HOME/kickback, or ~/.local/share/kickback when that is
// unset or not an absolute path (as the XDG rules ask).
std::filesystem::path DefaultDataFolder();

}  // namespace kb::app
