// The progress display and the result table of long runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/console/progress_line.h"
#include "app/console/result_table.h"
#include "app/console/wall_time.h"

namespace kb::app {
namespace {

using namespace std::chrono_literals;

// A progress line writing into memory, on a clock the test moves.
class Progress {
 public:
  // The lambda keeps this object's address, so a Progress must stay where it was built.
  Progress(bool terminal, int width = 80)
      : _file(open_memstream(&_buffer, &_size)), line(_file, terminal, width, [this] { return now; }) {}
  // Closing comes first: it may still write to the buffer, which open_memstream leaves to the
  // caller to free.
  ~Progress() {
    std::fclose(_file);
    std::free(_buffer);
  }
  // open_memstream brings _buffer and _size up to date only on a flush or close, so reading them
  // without the flush could give stale values.
  std::string Written() {
    std::fflush(_file);
    return std::string(_buffer, _size);
  }

  // Starts at the clock's epoch; the first status has to appear even then.
  std::chrono::steady_clock::time_point now{};

 private:
  // This and _size must stay declared before _file. Members are initialized in declaration order,
  // and a later nullptr would overwrite what open_memstream stored.
  char* _buffer = nullptr;
  size_t _size = 0;
  std::FILE* _file;

 public:
  // Declared last because it is built from _file.
  ProgressLine line;
};

TEST(ProgressLine, OnATerminalTheStatusIsRewrittenInPlaceAndLinesStayAboveIt) {
  Progress p(true);
  p.line.Status("level 1");
  p.now += 20ms;
  p.line.Status("level 1, 2 taps");  // too soon: kept, not drawn
  p.now += 200ms;
  p.line.Status("level 1, 5 taps");
  // Wipes the status, prints the line in its place and draws the status again beneath it; Done
  // then wipes it for good.
  p.line.Line("level 1 won");
  p.line.Done();
  EXPECT_EQ(p.Written(),
            "\rlevel 1\x1b[K"
            "\rlevel 1, 5 taps\x1b[K"
            "\r\x1b[Klevel 1 won\n"
            "\rlevel 1, 5 taps\x1b[K"
            "\r\x1b[K");
}

TEST(ProgressLine, OnATerminalALongStatusIsCutToTheWidthCountingCharacters) {
  Progress p(true, 8);
  p.line.Status("ééééééééé");  // two bytes each, one column each
  // Seven characters for a width of 8: the last column stays free.
  EXPECT_EQ(p.Written(), "\rééééééé\x1b[K");
}

TEST(ProgressLine, ElsewhereEveryOutputIsAPlainLineAtAGentlePace) {
  Progress p(false);
  p.line.Status("level 1");
  p.now += 1s;
  p.line.Status("level 1, 2 taps");  // dropped: the last plain status was a second ago
  p.line.Line("level 1 won");
  // Now 7 s after the last printed status, which is long enough; 1 s was not.
  p.now += 6s;
  p.line.Status("level 2");
  p.line.Done();
  const std::string written = p.Written();
  EXPECT_EQ(written, "level 1\nlevel 1 won\nlevel 2\n");
  EXPECT_EQ(written.find('\r'), std::string::npos);
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
}

TEST(ResultTable, ColumnsAreAsWideAsTheirWidestCellAndAlignedAsAsked) {
  ResultTable table({{"level", ResultTable::Align::Right},
                     {"result", ResultTable::Align::Left},
                     {"goal", ResultTable::Align::Right},
                     {"note", ResultTable::Align::Left}});
  table.AddRow({"1", "won", "≥ 200", "first try"});
  // One cell short: the missing note is left blank, with no trailing spaces. The rule above is 40
  // dashes, the widths 5 + 15 + 5 + 9 plus three gaps of 2.
  table.AddRow({"12", "failed, retried", "0"});
  EXPECT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(table.Render(),
            "level  result            goal  note\n"
            "----------------------------------------\n"
            "    1  won              ≥ 200  first try\n"
            "   12  failed, retried      0\n");
}

TEST(ResultTable, AnEmptyTableIsItsHeader) {
  ResultTable table({{"figure", ResultTable::Align::Left}, {"goal", ResultTable::Align::Right}});
  EXPECT_EQ(table.Render(), "figure  goal\n------------\n");
}

TEST(TextColumns, CountsCharactersNotBytes) {
  EXPECT_EQ(TextColumns(""), 0u);
  EXPECT_EQ(TextColumns("abc"), 3u);
  // Eight bytes in UTF-8, as the sign alone takes three.
  EXPECT_EQ(TextColumns("≤ 1.25"), 6u);
  EXPECT_EQ(TextColumns("×"), 1u);
}

// A headless run takes milliseconds: its wall time keeps digits that mean something.
TEST(WallTime, MillisecondsBelowASecondSecondsAbove) {
  // The format is chosen after rounding: 9.96 ms would read 10.0, so it becomes "10 ms", and 999.6
  // ms becomes "1.00 s", not "1000 ms".
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0 ms"},   {0.00042, "0.4 ms"}, {0.0054, "5.4 ms"}, {0.00996, "10 ms"},
      {0.0144, "14 ms"}, {0.9994, "999 ms"},  {0.9996, "1.00 s"}, {2.345, "2.35 s"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(WallTimeText(seconds), text) << seconds;
}

}  // namespace
}  // namespace kb::app
