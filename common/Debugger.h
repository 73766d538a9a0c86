#pragma once
// The development logger. The shipped game builds these texts for nobody: they reach the engine
// log only in a development build, or a sink that a tool or test installs.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/NumberText.h"
#include "platform/engine/log.h"
#include "platform/event_params.h"

namespace AddOns {

class Debugger {
 public:
  Debugger() = delete;
  using Sink = std::function<void(kb::LogLevel, std::string_view)>;

  // "{key : value, key : value}": entries in the map's order; trailing commas and spaces are
  // trimmed, including any that end the last value's own text.
  static std::string DictionaryToString(const kb::EventParams& dictionary);

  template <class T>
  static void LogWarning(const T& warning) {
    Write(kb::LogLevel::Warning, [&] { return "WARNING: " + Text(warning); });
  }
  template <class T>
  static void LogInfo(const T& info) {
    Write(kb::LogLevel::Info, [&] { return Text(info); });
  }
  template <class T>
  static void LogStatus(const T& status) {
    Write(kb::LogLevel::Info, [&] { return Text(status); });
  }
  template <class T>
  static void LogProminently(const T& prominentMsg) {
    Write(kb::LogLevel::Info, [&] { return Text(prominentMsg); });
  }
  template <class T>
  static void LogError(const T& error) {
    Write(kb::LogLevel::Error, [&] { return Text(error); });
  }
  static void LogEvent(const std::string& eventName, const kb::EventParams& parameters);
  static void LogEvent(const std::string& eventName);
  // These two build no text at all.
  static void Log(const std::string& /*msg*/) {}
  static void PrintInEditor(const std::string& /*msg*/, const std::string& /*colorCode*/) {}

  // Where the texts go; returns the previous sink. An empty sink restores the default
  // (the engine log in a development build, nowhere otherwise).
  static Sink SetSink(Sink sink);

  // The text of any value these operations accept.
  static std::string Text(std::string_view v) { return std::string(v); }
  static std::string Text(const char* v) { return v ? std::string(v) : std::string(); }
  static std::string Text(const std::string& v) { return v; }
  static std::string Text(bool v) { return v ? "True" : "False"; }
  static std::string Text(float v) { return ToText(v); }
  static std::string Text(double v) { return ToText(static_cast<float>(v)); }
  static std::string Text(const kb::EventValue& v) { return ToText(v); }
  static std::string Text(const kb::EventParams& v) { return DictionaryToString(v); }
  template <class T>
  requires std::is_integral_v<T>
  static std::string Text(T v) { return std::to_string(v); }

 private:
  static bool Listening();
  static void Emit(kb::LogLevel level, const std::string& text);
  template <class Build>
  static void Write(kb::LogLevel level, Build&& build) {
    if (Listening()) Emit(level, build());
  }
};

}  // namespace AddOns
