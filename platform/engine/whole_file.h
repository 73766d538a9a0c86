#pragma once
// Writing an output file whole (a report, a replay, a picture, the level solutions): every
// write, the flush to disk and the close are checked, and the bytes go to a temporary file
// beside the target that is renamed into place only once all of them are down, so a full disk
// or a failing device never leaves a half file or an empty one where the last good one stood.
// A target that is not a regular file (/dev/null, /dev/full, a pipe) is written in place.
#include <filesystem>
#include <string>
#include <string_view>

namespace kb {

// "" when the whole of `bytes` is in `file`; else the system's reason: "No space left on device",
// "Is a directory", "Permission denied".
std::string WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kb
