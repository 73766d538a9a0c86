#pragma once
// The engine log: info, warning and error lines. Safe to call from any thread.
// Tests install a capture hook to read what was written.
#include <functional>
#include <string>
#include <string_view>

namespace kb {

enum class LogLevel { Info, Warning, Error };
// "info", "warning", "error".
const char* LogLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Replaces the output (default: stdout for info, stderr for warnings and errors).
  // Returns the previous sink so a test can restore it. Called under the log's lock.
  static Sink SetSink(Sink sink);
  static void ResetSink();
  // Hears every line as well, whatever the sink does with it: the run's log file. None by
  // default; called under the log's lock, before the sink. Returns the previous one.
  static Sink SetFileSink(Sink sink);
  // Hears every line too, after the file and before the sink: a tool that shows the run's latest
  // lines (the level makers' log panel). None by default; called under the log's lock, so it
  // must not log. Returns the previous one.
  static Sink SetWatcher(Sink watcher);
};

// Inside a catch block: what() of the exception being handled, or "unknown exception" for one
// that is not a std::exception (a `throw 42;` must still make a readable log line).
std::string CurrentExceptionText();

// Programmer errors: one hook, a message, then abort. Content errors never come here.
[[noreturn]] void Fail(std::string_view message);
// Runs inside Fail before the abort, after the message is logged; a test may throw from it to
// observe a programmer error. Returns the previous hook.
using FailHook = std::function<void(std::string_view)>;
FailHook SetFailHook(FailHook hook);
#define KB_ASSERT(cond, msg)      \
  do {                            \
    if (!(cond)) ::kb::Fail(msg); \
  } while (0)

}  // namespace kb
