#pragma once
// Looking at and preparing preference files from outside the store, as another program (or an
// older build of the game) would have left them.
#include <filesystem>
#include <vector>

namespace kb::test {

void RawSql(const std::filesystem::path& file, const char* sql);

// The copies "<name>.damaged-YYYYMMDD-HHMMSS[-n]" next to `file`.
std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& file);

}  // namespace kb::test
