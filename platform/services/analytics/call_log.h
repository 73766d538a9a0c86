#pragma once
// Where the analytics stand-ins put the calls they receive: one JSON object per call, with the
// time, the operation and its arguments, keys in the order written. Safe from any thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_params.h"
#include "platform/services/analytics/json_line.h"

namespace kb::analytics {

using Json = nlohmann::ordered_json;

class CallLog {
 public:
  virtual ~CallLog() = default;
  virtual void Append(const Json& call) = 0;
  // One call already written as a JSON object (see JsonLine).
  virtual void AppendLine(std::string_view call) = 0;
};

// Hears every call a file stand-in records, as its line without the newline, with the service's
// name ("event_analytics", the file's name): a tool showing what the game reports (the level
// makers' events panel). One at a time, none by default. Called from whichever thread made the
// call, under a lock of its own: it must not call the services. Returns the previous one.
using CallWatcher = std::function<void(std::string_view service, std::string_view call)>;
CallWatcher WatchCalls(CallWatcher watcher);

// Appends each call as one line to a file (created with its folder on the first call). The file
// holds whole lines only, whatever the disk does: each line goes down in one write on an
// append-only descriptor, a write cut short (a full disk) is cut back off, and a torn last line
// left by an earlier run is cut off when the file is opened. A line that cannot be written is
// dropped and counted, with one warning the first time; later lines are tried again, so the
// file goes on once there is room.
class JsonLinesFile final : public CallLog {
 public:
  explicit JsonLinesFile(std::filesystem::path path)
      : _path(std::move(path)), _service(_path.stem().string()) {}
  ~JsonLinesFile() override;
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  void Append(const Json& call) override;
  void AppendLine(std::string_view call) override;
  const std::filesystem::path& path() const { return _path; }
  // Lines dropped because they could not be written.
  uint64_t unwrittenLines() const;

 private:
  void Write(std::string_view line);
  bool Open();
  void Dropped(const std::string& why);

  std::filesystem::path _path;
  std::string _service;  // what a watcher is told the call went to
  mutable std::mutex _mutex;
  int _fd = -1;
  std::string _line;  // the call and its newline, written at once (kept: no allocation once warm)
  uint64_t _unwritten = 0;
  bool _warned = false;
};

// Keeps the calls in memory, for tests.
class MemoryCallLog final : public CallLog {
 public:
  void Append(const Json& call) override;
  void AppendLine(std::string_view call) override;
  std::vector<Json> calls() const;
  void Clear();

 private:
  mutable std::mutex _mutex;
  std::vector<Json> _calls;
};

// {"time": <now, UTC ISO 8601 with milliseconds>, "operation": operation}
Json NewCall(const char* operation);
// The same start of a call written into `line`: its members come next, then line.End().
void BeginCall(JsonLine& line, const char* operation);
// Parameters as a JSON object in their order; values keep their kinds (empty becomes null).
Json ToJson(const EventParams& parameters);
// A 32-bit float as the double of its shortest text (8.3f is written 8.3, not 8.30000019).
double FloatToJsonNumber(float value);
// The first characters of a key and a mask: keys are never written in full.
std::string MaskKey(const std::string& key);

}  // namespace kb::analytics
