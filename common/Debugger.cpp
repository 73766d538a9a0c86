/*
 * Routes log texts to a replaceable process-wide sink: LogEvent hands Write a text builder, Write
 * runs it only when Listening is true, and Emit delivers the result.
 */
#include "common/Debugger.h"

#include <utility>

namespace AddOns {

namespace {
Debugger::Sink& CurrentSink() {
  static Debugger::Sink sink;
  return sink;
}
}  // namespace

// An empty map gives "{}"; a single key a without a value gives "{a :}", since the trim also takes
// the space after the colon.
std::string Debugger::DictionaryToString(const kb::EventParams& dictionary) {
  std::string text = "{";
  for (const auto& [key, value] : dictionary) {
    text += key;
    text += " : ";
    text += ToText(value);
    text += ", ";
  }
  while (text.size() > 1 && (text.back() == ',' || text.back() == ' ')) text.pop_back();
  text += "}";
  return text;
}

void Debugger::LogEvent(const std::string& /*eventName*/, const kb::EventParams& parameters) {
  Write(kb::LogLevel::Info, [&] { return DictionaryToString(parameters); });
}

void Debugger::LogEvent(const std::string& eventName) {
  Write(kb::LogLevel::Info, [&] { return "SendingEvent: " + eventName; });
}

Debugger::Sink Debugger::SetSink(Sink sink) {
  return std::exchange(CurrentSink(), std::move(sink));
}

bool Debugger::Listening() {
#if KB_DEVELOPMENT
  // True even without a sink, because Emit then falls back to the engine log.
  return true;
#else
  return static_cast<bool>(CurrentSink());
#endif
}

void Debugger::Emit(kb::LogLevel level, const std::string& text) {
  if (CurrentSink()) {
    CurrentSink()(level, text);
    return;
  }
#if KB_DEVELOPMENT
  kb::Log::Write(level, text);
#endif
}

}  // namespace AddOns
