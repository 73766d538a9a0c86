#pragma once
// The one progress display of long runs (autoplay, level check, benchmarks).
//
// On a terminal it is a single line that is rewritten in place (at most ten times a second),
// with lasting lines printed above it. Elsewhere (a pipe, a CI log) nothing is rewritten: the
// status goes out as a plain line at most every few seconds, and lasting lines as they come.
//
//   ProgressLine progress(stdout);
//   progress.Status("level 3, attempt 1: 12.4 s of play");   // often
//   progress.Line("level 3 won with 9 taps");                // stays
//   progress.Done();                                         // the status line goes
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace kb::app {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Terminal or not, and how wide, is asked of `out` itself.
  explicit ProgressLine(std::FILE* out);
  // A status longer than `width` columns is cut on a terminal, so it never wraps (a wrapped
  // line cannot be rewritten in place).
  ProgressLine(std::FILE* out, bool terminal, int width, Clock clock);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The current state; shown now or dropped, as the pace allows (the latest is kept).
  void Status(std::string_view text);
  // A line that stays.
  void Line(std::string_view text);
  // Clears the status line on a terminal; call before printing results below it.
  void Done();

  bool terminal() const { return _terminal; }

 private:
  void Draw();
  void Erase();

  std::FILE* _out;
  bool _terminal;
  int _width;
  Clock _clock;
  std::string _status;
  bool _shown = false;  // the status line is on the terminal now
  bool _everPrinted = false;
  std::chrono::steady_clock::time_point _lastPrinted;
};

}  // namespace kb::app
