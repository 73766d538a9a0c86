/*
 * Sends each log line to the callbacks installed for it and ends the process on a programmer
 * error. The callbacks share one state object and one mutex, and each setter swaps its callback
 * under that lock and hands back the old one. Fail logs its message first, then runs the hook with
 * the lock released, then aborts.
 */
#include "platform/engine/log.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace kb {

namespace {

struct LogState {
  std::mutex mutex;
  Log::Sink sink;
  Log::Sink fileSink;
  Log::Sink watcher;
  FailHook failHook;
};

// Function-local, so logging from static initialisers is safe.
LogState& State() {
  static LogState state;
  return state;
}

// Puts `sink` in one of the log's places and gives back the one that was there.
Log::Sink Replace(Log::Sink LogState::*place, Log::Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  Log::Sink previous = std::move(s.*place);
  // A moved-from std::function has an unspecified value, so the slot is assigned again before the
  // lock is released.
  s.*place = std::move(sink);
  return previous;
}

void DefaultSink(LogLevel level, std::string_view message) {
  FILE* out = level == LogLevel::Info ? stdout : stderr;
  const char* prefix = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
  // The view need not end in a null, so the precision bounds the read: a warning "low" prints
  // "warning: low".
  std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
  std::fflush(out);
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Info(std::string_view message) {
  Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
  Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
  Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  // Held through the callbacks and not recursive: a sink that logs or swaps a sink would lock it
  // twice.
  std::lock_guard lock(s.mutex);
  if (s.fileSink) s.fileSink(level, message);
  if (s.watcher) s.watcher(level, message);
  if (s.sink) {
    s.sink(level, message);
  } else {
    DefaultSink(level, message);
  }
}

Log::Sink Log::SetSink(Sink sink) {
  return Replace(&LogState::sink, std::move(sink));
}

void Log::ResetSink() {
  // An empty sink makes Write fall back to DefaultSink.
  SetSink(nullptr);
}

Log::Sink Log::SetFileSink(Sink sink) {
  return Replace(&LogState::fileSink, std::move(sink));
}

Log::Sink Log::SetWatcher(Sink watcher) {
  return Replace(&LogState::watcher, std::move(watcher));
}

FailHook SetFailHook(FailHook hook) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  FailHook previous = std::move(s.failHook);
  s.failHook = std::move(hook);
  return previous;
}

void Fail(std::string_view message) {
  Log::Error(message);
  FailHook hook;
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Copied so the hook runs unlocked and may itself log or replace the hook.
    hook = s.failHook;
  }
  if (hook) hook(message);
  std::abort();
}

std::string CurrentExceptionText() {
  try {
    // Rethrows the exception being handled to sort it by type; with none, this calls
    // std::terminate.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace kb
