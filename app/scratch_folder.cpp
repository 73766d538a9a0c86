/*
 * Makes a uniquely named folder and deletes it with the object; a failure is kept as an error
 * text, with the path left empty, and not thrown.
 */
#include "app/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kb::app {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in the buffer itself, so on success the pattern holds the real folder
  // name.
  if (mkdtemp(pattern.data()) == nullptr) {
    _error = "cannot create a temporary folder from " + pattern + ": " + std::strerror(errno);
    return;
  }
  _path = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

}  // namespace kb::app
