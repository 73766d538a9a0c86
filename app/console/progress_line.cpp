#include "app/console/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

namespace kb::app {
namespace {

constexpr auto kTerminalPace = std::chrono::milliseconds(100);
constexpr auto kPlainPace = std::chrono::seconds(5);

int TerminalWidth(std::FILE* out) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// The first `columns` characters of UTF-8 text (one column per character).
std::string FirstColumns(const std::string& text, int columns) {
  size_t at = 0;
  for (int seen = 0; at < text.size(); ++at) {
    const bool starts = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    if (starts && seen++ == columns) break;
  }
  return text.substr(0, at);
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out)
    : ProgressLine(out, isatty(fileno(out)) == 1, TerminalWidth(out),
                   [] { return std::chrono::steady_clock::now(); }) {}

ProgressLine::ProgressLine(std::FILE* out, bool terminal, int width, Clock clock)
    : _out(out), _terminal(terminal), _width(width), _clock(std::move(clock)) {}

ProgressLine::~ProgressLine() {
  Done();
}

void ProgressLine::Status(std::string_view text) {
  _status.assign(text);
  const auto now = _clock();
  if (_everPrinted && now - _lastPrinted < (_terminal ? kTerminalPace : kPlainPace)) return;
  _lastPrinted = now;
  _everPrinted = true;
  Draw();
}

void ProgressLine::Line(std::string_view text) {
  Erase();
  std::fprintf(_out, "%.*s\n", static_cast<int>(text.size()), text.data());
  // The status comes back under the lasting line, as it was.
  if (_terminal && !_status.empty()) Draw();
  std::fflush(_out);
}

void ProgressLine::Done() {
  Erase();
  _status.clear();
  std::fflush(_out);
}

void ProgressLine::Draw() {
  if (_terminal) {
    // Back to the start of the line, the text, and the rest of the old line cleared.
    // The last column stays free: writing into it makes some terminals wrap at once.
    std::fprintf(_out, "\r%s\x1b[K", FirstColumns(_status, _width - 1).c_str());
    _shown = true;
  } else {
    std::fprintf(_out, "%s\n", _status.c_str());
  }
  std::fflush(_out);
}

void ProgressLine::Erase() {
  if (!_shown) return;
  std::fputs("\r\x1b[K", _out);
  _shown = false;
}

}  // namespace kb::app
