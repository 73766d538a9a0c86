#include "bench/report/figures.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace kb::bench {
namespace {

using Goal = Figure::Goal;

const nlohmann::json* FindBenchmark(const Results& results, const std::string& program,
                                    const std::string& name) {
  auto found = results.find(program);
  if (found == results.end() || !found->second.is_array()) return nullptr;
  for (const nlohmann::json& b : found->second)
    if (b.is_object() && b.value("name", "") == name) return &b;
  return nullptr;
}

bool Meets(const Figure& f, double value) {
  return f.goal == Goal::AtLeast ? value >= f.target : value <= f.target;
}

std::string TimeText(const nlohmann::json& b) {
  const double t = b.value("real_time", 0.0);
  return FormatValue(t) + " " + b.value("time_unit", "ns") + " per iteration";
}

}  // namespace

const std::vector<Figure>& ProjectFigures() {
  static const std::vector<Figure> figures = {
      {"autoplay, headless real-time factor (game s per wall s)", "bench_autoplay", "Autoplay/iterations:5",
       "realtime_factor", Goal::AtLeast, 200},
      {"physics step, our layer over raw Bullet, 10 bodies", "bench_physics", "PhysicsStep/10", "ratio",
       Goal::AtMost, 1.25},
      {"physics step, our layer over raw Bullet, 100 bodies", "bench_physics", "PhysicsStep/100", "ratio",
       Goal::AtMost, 1.25},
      {"physics step, our layer over raw Bullet, 1,000 bodies", "bench_physics", "PhysicsStep/1000", "ratio",
       Goal::AtMost, 1.25},
      {"heap allocations per frame, steady play of the shipped level", "bench_autoplay",
       "Autoplay/iterations:5", "allocs_per_play_frame", Goal::AtMost, 0},
      {"heap allocations (malloc) per steady frame, worst of the 24 levels", "bench_level_heap",
       "SteadyFrameAllocations/iterations:1", "allocs_per_steady_frame_worst", Goal::AtMost, 0},
      {"heap allocations per engine frame, 1,000 objects with calls and routines", "bench_frame",
       "BM_FrameWithCallsAndRoutines/1000", "allocs/frame", Goal::AtMost, 0},
      {"heap allocations per engine frame, with the paced collector and the overlays", "bench_frame",
       "BM_FrameWithCollectorAndOverlays/1000", "allocs/frame", Goal::AtMost, 0},
      {"scene reload plus level assembly, level 1, share of a 60 fps frame", "bench_level_load",
       "SceneReload/level/1", "frame_share", Goal::AtMost, 0.20},
      {"scene reload plus level assembly, longest level, share of a 60 fps frame", "bench_level_load",
       "SceneReload/level/24", "frame_share", Goal::AtMost, 0.20},
      {"scene reload plus level assembly, longest level, processor time only", "bench_level_load",
       "SceneReload/level/24", "cpu_frame_share", Goal::AtMost, 0.20},
      {"windowed frame CPU time p99, share of the frame budget (offscreen)", "bench_window",
       "BM_WindowFrameCpu/iterations:1", "cpu_p99_of_budget", Goal::AtMost, 0.15},
  };
  return figures;
}

std::string GoalText(const Figure& f) {
  char target[32];
  std::snprintf(target, sizeof target, "%g", f.target);
  if (f.goal == Goal::AtLeast) return std::string("≥ ") + target;
  return f.target == 0 ? "0" : std::string("≤ ") + target;
}

std::string FormatValue(double value) {
  char text[64];
  const double magnitude = std::fabs(value);
  if (value == std::floor(value) && magnitude < 1e9)
    std::snprintf(text, sizeof text, "%.0f", value);
  else if (magnitude >= 100)
    std::snprintf(text, sizeof text, "%.0f", value);
  else if (magnitude >= 1)
    std::snprintf(text, sizeof text, "%.2f", value);
  else
    std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::vector<TableRow> BuildRows(const std::vector<Figure>& figures, const Results& results) {
  std::vector<TableRow> rows;
  std::set<std::pair<std::string, std::string>> named;
  for (const Figure& f : figures) {
    named.insert({f.program, f.benchmark});
    TableRow row{f.label, "", GoalText(f), "not measured"};
    const nlohmann::json* b = FindBenchmark(results, f.program, f.benchmark);
    if (b && b->contains(f.counter) && (*b)[f.counter].is_number()) {
      const double value = (*b)[f.counter].get<double>();
      row.value = FormatValue(value);
      row.verdict = Meets(f, value) ? "met" : "MISSED";
    } else if (b && b->contains("error_message")) {
      row.verdict = "failed: " + (*b)["error_message"].get<std::string>();
    }
    rows.push_back(row);
  }
  for (const auto& [program, list] : results) {
    if (!list.is_array()) continue;
    for (const nlohmann::json& b : list) {
      if (!b.is_object() || !b.contains("name")) continue;
      const std::string name = b["name"].get<std::string>();
      if (named.contains({program, name}) || b.value("run_type", "iteration") != "iteration") continue;
      rows.push_back({program + " " + name, TimeText(b), "—", ""});
    }
  }
  return rows;
}

}  // namespace kb::bench
