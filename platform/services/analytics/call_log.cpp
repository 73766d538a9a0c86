#include "platform/services/analytics/call_log.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/compat.h"
#include "platform/engine/log.h"

namespace kb::analytics {

void JsonLinesFile::Append(const Json& call) {
  // A text that is not UTF-8 is written with U+FFFD in place of its bad bytes rather than
  // throwing into the caller and losing the call.
  Write(call.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void JsonLinesFile::AppendLine(std::string_view call) {
  Write(call);
}

void JsonLinesFile::Write(std::string_view line) {
  std::lock_guard lock(_mutex);
  if (_failed) return;
  if (!_out.is_open()) {
    std::error_code ec;
    std::filesystem::create_directories(_path.parent_path(), ec);
    _out.open(_path, std::ios::app | std::ios::binary);
    if (!_out) {
      _failed = true;
      Log::Warning("analytics: cannot write " + _path.string() + "; its calls are not recorded");
      return;
    }
  }
  _out << line << '\n';
  _out.flush();
  if (!_out) {
    _failed = true;
    Log::Warning("analytics: writing " + _path.string() + " failed; its calls are not recorded");
  }
}

void MemoryCallLog::Append(const Json& call) {
  std::lock_guard lock(_mutex);
  _calls.push_back(call);
}

void MemoryCallLog::AppendLine(std::string_view call) {
  Append(Json::parse(call));
}

std::vector<Json> MemoryCallLog::calls() const {
  std::lock_guard lock(_mutex);
  return _calls;
}

void MemoryCallLog::Clear() {
  std::lock_guard lock(_mutex);
  _calls.clear();
}

namespace {

struct TimeText {
  char text[96];
};

TimeText UtcNowText() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  TimeText out;
  std::snprintf(out.text, sizeof out.text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return out;
}

}  // namespace

Json NewCall(const char* operation) {
  Json call = Json::object();
  call["time"] = UtcNowText().text;
  call["operation"] = operation;
  return call;
}

void BeginCall(JsonLine& line, const char* operation) {
  line.Begin();
  line.Key("time").String(UtcNowText().text);
  line.Key("operation").String(operation);
}

double FloatToJsonNumber(float value) {
  char text[32];
  const auto result = kb::FloatToChars(text, text + sizeof text, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

Json ToJson(const EventParams& parameters) {
  Json out = Json::object();
  for (const auto& [key, value] : parameters) {
    if (const int* i = std::get_if<int>(&value)) {
      out[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      out[key] = FloatToJsonNumber(*f);
    } else if (const std::string* s = std::get_if<std::string>(&value)) {
      out[key] = *s;
    } else {
      out[key] = nullptr;
    }
  }
  return out;
}

std::string MaskKey(const std::string& key) {
  constexpr size_t kShown = 4;
  if (key.size() <= 2 * kShown) return std::string(key.empty() ? 0 : 4, '*');
  return key.substr(0, kShown) + "****";
}

}  // namespace kb::analytics
