#pragma once
// Where a command's engine log goes: every line to the log file in the data folder
// (<data>/logs/kickback.log); on the console only warnings and errors (stderr), and every line
// with --verbose, as the engine prints them by default. What a command itself reports (its
// summary, results, progress) is printed by the command and is not engine log.
//
// Made after the command line is read, so a wrong one writes nothing; puts the engine's default
// output back when it goes.
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/console/log_file.h"

namespace kb::app {

class RunLog {
 public:
  RunLog(const std::filesystem::path& dataDir, bool verbose, std::string_view command);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

 private:
  std::unique_ptr<LogFile> _file;
};

}  // namespace kb::app
