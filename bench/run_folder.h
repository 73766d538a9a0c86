#pragma once
// A data folder for one benchmark run alone (runs side by side must not share one), removed at
// exit.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kb::bench {

class RunFolder {
 public:
  explicit RunFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror((prefix + ": cannot create a temp folder from " + pattern).c_str());
      std::exit(1);
    }
    _path = pattern;
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace kb::bench
