#pragma once
// The project's benchmark figures and their goals, read from Google Benchmark's JSON output.
//
// A figure is a counter (or the measured time) of one benchmark of one program. The table shows
// every figure with a goal, "not measured" where its program or benchmark is missing, and then
// every other benchmark of the run with its time, so nothing measured goes unseen.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kb::bench {

struct Figure {
  std::string label;
  std::string program;    // the benchmark program, e.g. "bench_physics"
  std::string benchmark;  // the benchmark's name in the output, e.g. "PhysicsStep/100"
  std::string counter;    // a counter of that benchmark
  // Within: target +- within. Shown: a fact beside the others (which level is worst), no goal.
  enum class Goal { AtLeast, AtMost, Within, Shown } goal = Goal::AtMost;
  double target = 0;
  double within = 0;
};

// The figures the project promises, in the order the table shows them.
const std::vector<Figure>& ProjectFigures();

// What one program wrote with --benchmark_out (its "benchmarks" list), by program name.
using Results = std::map<std::string, nlohmann::json>;

struct TableRow {
  std::string figure, value, goal, verdict;  // "met", "MISSED", "not measured", or "" (Shown)
};
// The table's rows: the project's figures, then the benchmarks of `results` that none of them
// names, with their time per iteration and no goal.
std::vector<TableRow> BuildRows(const std::vector<Figure>& figures, const Results& results);

// "≥ 200", "≤ 1.25", "0", "60 ± 0.5" style goal text, and a value with a sensible number of digits.
std::string GoalText(const Figure& figure);
std::string FormatValue(double value);

}  // namespace kb::bench
