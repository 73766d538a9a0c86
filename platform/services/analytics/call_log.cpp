/*
 * Records analytics calls, one JSON object each, as lines of a file or in memory, and builds the
 * common start of such a call. A caller begins with NewCall or BeginCall, adds the members and
 * hands the result to a log. JsonLinesFile sends both forms through Write, which tells the watcher
 * first and then appends the line under the file's mutex. The watcher is shared by the whole
 * process and has its own lock, released before the file's is taken.
 */
#include "platform/services/analytics/call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/compat.h"
#include "platform/engine/log.h"

namespace kb::analytics {

namespace {

struct Watching {
  std::mutex mutex;
  CallWatcher watcher;
  std::atomic<bool> on{false};  // read without the lock at every call: nobody watches as a rule
};

Watching& TheWatching() {
  static Watching watching;
  return watching;
}

void TellWatcher(std::string_view service, std::string_view call) {
  Watching& w = TheWatching();
  if (!w.on.load(std::memory_order_acquire)) return;
  std::lock_guard lock(w.mutex);
  // Checked again under the lock, as the watcher may have been taken away since the flag was read.
  if (w.watcher) w.watcher(service, call);
}

}  // namespace

// An empty watcher ends the watching. Watchers run under this same lock, so once this returns the
// previous one is no longer running.
CallWatcher WatchCalls(CallWatcher watcher) {
  Watching& w = TheWatching();
  std::lock_guard lock(w.mutex);
  CallWatcher previous = std::move(w.watcher);
  w.watcher = std::move(watcher);
  w.on.store(static_cast<bool>(w.watcher), std::memory_order_release);
  return previous;
}

void JsonLinesFile::Append(const Json& call) {
  // A text that is not UTF-8 is written with U+FFFD in place of its bad bytes rather than
  // throwing into the caller and losing the call.
  Write(call.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The text is written as it stands, so it must hold no newline, or one call would become two
// lines.
void JsonLinesFile::AppendLine(std::string_view call) {
  Write(call);
}

JsonLinesFile::~JsonLinesFile() {
  if (_fd >= 0) ::close(_fd);
}

uint64_t JsonLinesFile::unwrittenLines() const {
  std::lock_guard lock(_mutex);
  return _unwritten;
}

namespace {

// Cuts a last line without its newline (an earlier run stopped in the middle of one) off the end.
void CutTornTail(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return;
  off_t end = info.st_size;
  char chunk[4096];
  // Searches backwards in pieces of up to 4,096 bytes. In a file of 10,000 bytes the first piece
  // starts at 5,904; a last newline at offset 9,950 is index 4,046 there, and the file is cut to
  // 9,951 bytes. A file without any newline is emptied.
  while (end > 0) {
    const off_t from = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
    const ssize_t got = ::pread(fd, chunk, static_cast<size_t>(end - from), from);
    if (got != end - from) return;  // unreadable: left as it is
    if (end == info.st_size && chunk[got - 1] == '\n') return;
    for (ssize_t i = got; i-- > 0;)
      if (chunk[i] == '\n') {
        (void)!::ftruncate(fd, from + i + 1);
        return;
      }
    end = from;
  }
  (void)!::ftruncate(fd, 0);
}

}  // namespace

// Called with _mutex held before each write. After a failure _fd stays negative, so the next call
// tries again.
bool JsonLinesFile::Open() {
  if (_fd >= 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(_path.parent_path(), ec);
  // O_RDWR because CutTornTail reads the file back; O_APPEND puts each write at the current end,
  // also after a cut.
  _fd = ::open(_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (_fd < 0) return false;
  CutTornTail(_fd);
  return true;
}

void JsonLinesFile::Dropped(const std::string& why) {
  ++_unwritten;
  if (std::exchange(_warned, true)) return;
  Log::Warning("analytics: cannot write a call to " + _path.string() + " (" + why +
               "); calls that cannot be written are dropped and counted, and later ones tried again");
}

void JsonLinesFile::Write(std::string_view line) {
  // Sent is sent, whether or not the disk takes it.
  TellWatcher(_service, line);
  std::lock_guard lock(_mutex);
  if (!Open()) return Dropped(std::strerror(errno));
  _line.assign(line);
  _line += '\n';
  ssize_t wrote;
  do {
    wrote = ::write(_fd, _line.data(), _line.size());
  } while (wrote < 0 && errno == EINTR);
  if (wrote == static_cast<ssize_t>(_line.size())) return;
  // A short write sets no errno, so it is reported as a full disk.
  const int error = wrote < 0 ? errno : ENOSPC;
  // Part of the line is down: it comes off again, so the file ends with a whole line.
  if (wrote > 0) {
    // If the file held 1,000 bytes and 50 bytes of the line went down, end is 1,050 and the cut
    // restores 1,000.
    const off_t end = ::lseek(_fd, 0, SEEK_END);
    if (end >= wrote) (void)!::ftruncate(_fd, end - wrote);
  }
  Dropped(std::strerror(error));
}

void MemoryCallLog::Append(const Json& call) {
  std::lock_guard lock(_mutex);
  _calls.push_back(call);
}

// Unlike the file log this parses the text, so one that is not valid JSON throws before anything
// is stored.
void MemoryCallLog::AppendLine(std::string_view call) {
  Append(Json::parse(call));
}

// Returns a copy, so the caller can go through it while other threads append.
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
  // Seconds and milliseconds come from one reading of the clock; two readings could fall on either
  // side of a new second.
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
  // strtod needs a closing zero, which is added by hand. Read back this way 0.1f gives 0.1, where
  // a plain conversion gives about 0.10000000149.
  const auto result = kb::FloatToChars(text, text + sizeof text, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

// A repeated key keeps its first place and takes its last value.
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

// A key of up to 8 characters becomes just ****, and an empty one stays empty. From 9 characters
// on the first 4 show: abcdefghi becomes abcd****, whatever the length of the rest.
std::string MaskKey(const std::string& key) {
  constexpr size_t kShown = 4;
  if (key.size() <= 2 * kShown) return std::string(key.empty() ? 0 : 4, '*');
  return key.substr(0, kShown) + "****";
}

}  // namespace kb::analytics
