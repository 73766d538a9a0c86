// The benchmark table: each figure beside its goal, judged; missing ones said to be missing;
// everything else the run measured listed after them.
#include "bench/report/figures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kb::bench {
namespace {

using Goal = Figure::Goal;

// Row order is part of what is checked: a figure's row has the same index as the figure in the
// list, and measurements no figure names come after them. Adding or moving a figure shifts the
// indexes used below.
TEST(BenchFigures, EachFigureIsJudgedAgainstItsGoalOrSaidToBeMissing) {
  const std::vector<Figure> figures = {
      {"speed", "bench_a", "Speed", "factor", Goal::AtLeast, 200},
      {"slow speed", "bench_a", "Slow", "factor", Goal::AtLeast, 200},
      {"ratio", "bench_b", "Ratio/10", "ratio", Goal::AtMost, 1.25},
      {"allocations", "bench_b", "Alloc", "allocs", Goal::AtMost, 0},
      {"counter missing", "bench_b", "Ratio/10", "nothing", Goal::AtMost, 1},
      {"program missing", "bench_window", "Frame", "p99", Goal::AtMost, 0.15},
      {"errored", "bench_b", "Broken", "ratio", Goal::AtMost, 1},
      {"near 60", "bench_a", "Speed", "fps", Goal::Within, 60, 0.5},
      {"too far from 60", "bench_a", "Slow", "fps", Goal::Within, 60, 0.5},
      {"a fact", "bench_a", "Speed", "level", Goal::Shown},
  };
  // Nothing is stored under "bench_window", so figure 5 covers a whole program without results,
  // while figure 4 asks for a counter its existing entry lacks.
  Results results;
  results["bench_a"] = nlohmann::json::parse(R"([
      {"name": "Speed", "run_type": "iteration", "real_time": 10, "time_unit": "ms", "factor": 200.0,
       "fps": 59.5, "level": 22},
      {"name": "Slow", "run_type": "iteration", "real_time": 10, "time_unit": "ms", "factor": 199.5,
       "fps": 60.51},
      {"name": "Other/7", "run_type": "iteration", "real_time": 4.667, "time_unit": "us"},
      {"name": "Other/7_mean", "run_type": "aggregate", "real_time": 4.6, "time_unit": "us"}])");
  results["bench_b"] = nlohmann::json::parse(R"([
      {"name": "Ratio/10", "run_type": "iteration", "real_time": 1, "time_unit": "us", "ratio": 1.2549},
      {"name": "Alloc", "run_type": "iteration", "real_time": 1, "time_unit": "us", "allocs": 0},
      {"name": "Broken", "run_type": "iteration", "error_occurred": true, "error_message": "scene did not load"}])");

  const std::vector<TableRow> rows = BuildRows(figures, results);
  // Ten figures plus one row for Other/7. The assertion stops the test here on a wrong count,
  // before rows are indexed.
  ASSERT_EQ(rows.size(), 11u);
  auto expect = [&](size_t i, const char* value, const char* goal, const char* verdict) {
    EXPECT_EQ(rows[i].value, value) << rows[i].figure;
    EXPECT_EQ(rows[i].goal, goal) << rows[i].figure;
    EXPECT_EQ(rows[i].verdict, verdict) << rows[i].figure;
  };
  expect(0, "200", "≥ 200", "met");  // exactly on the goal meets it
  // 199.5 is shown as 200 but is still below the goal of 200, so the value and the verdict seem to
  // disagree.
  expect(1, "200", "≥ 200", "MISSED");
  expect(2, "1.25", "≤ 1.25", "MISSED");  // shown rounded, judged unrounded
  // A ceiling of zero is printed as a bare 0, without the ≤ sign.
  expect(3, "0", "0", "met");
  expect(4, "", "≤ 1", "not measured");
  expect(5, "", "≤ 0.15", "not measured");
  // Broken has no "ratio" counter either, yet its error is reported instead of "not measured".
  expect(6, "", "≤ 1", "failed: scene did not load");
  expect(7, "59.50", "60 ± 0.5", "met");  // the edge of the band is in it
  expect(8, "60.51", "60 ± 0.5", "MISSED");
  // 60.51 lies 0.51 from 60, just past the 0.5 allowed.
  expect(9, "22", "—", "");                       // shown, not judged
  EXPECT_EQ(rows[10].figure, "bench_a Other/7");  // measured, named by no figure; aggregates left out
  // With no figure to pick a counter, the row shows real_time in its own time_unit, 4.667 rounded
  // to 4.67.
  EXPECT_EQ(rows[10].value, "4.67 us per iteration");
  EXPECT_EQ(rows[10].goal, "—");
}

TEST(BenchFigures, ValuesKeepAReadableNumberOfDigits) {
  EXPECT_EQ(FormatValue(0), "0");
  EXPECT_EQ(FormatValue(312.7), "313");
  EXPECT_EQ(FormatValue(1.0649), "1.06");
  // Two decimals would leave only 0.01, so small values keep a further digit.
  EXPECT_EQ(FormatValue(0.01316), "0.013");
  EXPECT_EQ(FormatValue(42), "42");
}

}  // namespace
}  // namespace kb::bench
