/*
 * Sends the engine's log where one command wants it, for as long as the RunLog lives: the
 * constructor opens the log file, notes the start there, then installs the sinks, and the
 * destructor takes them out again.
 */
#include "app/console/run_log.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace kb::app {

namespace {

// As the engine's default output prints a warning.
void WarnOnConsole(const std::string& text) {
  std::fprintf(stderr, "warning: %s\n", text.c_str());
  std::fflush(stderr);
}

void WarningsAndErrorsOnly(LogLevel level, std::string_view message) {
  if (level == LogLevel::Info) return;
  std::fprintf(stderr, "%s%.*s\n",
               level == LogLevel::Warning ? "warning: " : "error: ", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
}

}  // namespace

RunLog::RunLog(const std::filesystem::path& dataDir, bool verbose, std::string_view command)
    : _file(std::make_unique<LogFile>(LogFilePath(dataDir), WarnOnConsole)) {
  // Goes straight to the file, ahead of the sinks, so the start note precedes the lines that the
  // file sink brings.
  _file->Write(LogLevel::Info, "kickback " + std::string(command) + " starts (process " +
                                   std::to_string(static_cast<long>(getpid())) + ")");
  LogFile* file = _file.get();
  Log::SetFileSink([file](LogLevel level, std::string_view message) { file->Write(level, message); });
  if (!verbose) Log::SetSink(WarningsAndErrorsOnly);
}

RunLog::~RunLog() {
  // The sink holds a bare pointer to the LogFile, so it must go before _file is destroyed after
  // this body.
  Log::SetFileSink(nullptr);
  Log::ResetSink();
}

}  // namespace kb::app
