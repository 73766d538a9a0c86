#pragma once
// A data folder of its own for a run that must not touch the player's (replays, level checks):
// created fresh under the system's temp folder and removed with everything in it at the end.
#include <filesystem>
#include <string>

namespace kb::app {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when the folder could not be made (error() says why).
  const std::filesystem::path& path() const { return _path; }
  const std::string& error() const { return _error; }

 private:
  std::filesystem::path _path;
  std::string _error;
};

}  // namespace kb::app
