/*
 * Holds the list of tracked benchmark figures and turns parsed benchmark JSON into the rows of a
 * report table. BuildRows drives the work: for a figure it looks up the matching benchmark entry,
 * reads the counter, formats it and judges the raw number against the goal. A second pass adds the
 * benchmarks that no figure claims, with their time in place of a counter. The only state kept
 * between calls is the constant figure list, so the functions need no order of calls. Missing data
 * does not stop the table; it shows up in the verdict column.
 */
#include "bench/report/figures.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace kb::bench {
namespace {

using Goal = Figure::Goal;

// Returns a pointer into `results`, so it is valid only while that map stays alive and unchanged.
// Null covers an unknown program, a result that is not a list and a name that does not occur.
// Names must match exactly, suffix included: if a benchmark's iteration count changes from 1 to 3,
// its "/iterations:1" entry here no longer finds it.
const nlohmann::json* FindBenchmark(const Results& results, const std::string& program,
                                    const std::string& name) {
  auto found = results.find(program);
  if (found == results.end() || !found->second.is_array()) return nullptr;
  // The is_object test has to come first, because value() throws on JSON that is not an object.
  // The first entry with the name wins.
  for (const nlohmann::json& b : found->second)
    if (b.is_object() && b.value("name", "") == name) return &b;
  return nullptr;
}

bool Meets(const Figure& f, double value) {
  switch (f.goal) {
    case Goal::AtLeast:
      return value >= f.target;
    // The edges count as met: for 60 ± 0.5, both 59.5 and 60.5 pass and 60.6 does not.
    case Goal::Within:
      return std::fabs(value - f.target) <= f.within;
    // Takes AtMost, and Shown too, for which the answer means nothing; BuildRows tests for Shown
    // before it calls this.
    default:
      return value <= f.target;
  }
}

// The time is already expressed in time_unit, so it is printed without conversion. An entry
// lacking both fields reads "0 ns per iteration".
std::string TimeText(const nlohmann::json& b) {
  const double t = b.value("real_time", 0.0);
  return FormatValue(t) + " " + b.value("time_unit", "ns") + " per iteration";
}

}  // namespace

const std::vector<Figure>& ProjectFigures() {
  // Built on the first call and kept, so the returned reference stays good for later callers.
  // Entries that leave out the last numbers get the zero defaults of Figure, which is why a Shown
  // entry can stop at its goal.
  static const std::vector<Figure> figures = {
      {"every level with its winning taps, one core: worst real-time factor", "bench_level_speed",
       "BM_EveryLevelRealTimeFactor/iterations:1", "worst_factor", Goal::AtLeast, 300},
      {"every level with its winning taps, one core: median real-time factor", "bench_level_speed",
       "BM_EveryLevelRealTimeFactor/iterations:1", "median_factor", Goal::Shown},
      {"every level with its winning taps, one core: the worst level", "bench_level_speed",
       "BM_EveryLevelRealTimeFactor/iterations:1", "worst_level", Goal::Shown},
      {"autoplay, headless real-time factor (game s per wall s), level 5", "bench_autoplay",
       "Autoplay/iterations:5", "realtime_factor", Goal::Shown},
      {"longest time the gun stays within 0.5 m of one spot while taps are made, 24 levels x 3 seeds (game "
       "s)",
       "bench_autoplay", "Stillness/iterations:1", "longest_still_game_s", Goal::AtMost, 5},
      {"physics step, our layer over raw Bullet, 10 bodies", "bench_physics", "PhysicsStep/10", "ratio",
       Goal::AtMost, 1.25},
      {"physics step, our layer over raw Bullet, 100 bodies", "bench_physics", "PhysicsStep/100", "ratio",
       Goal::AtMost, 1.25},
      {"physics step, our layer over raw Bullet, 1,000 bodies", "bench_physics", "PhysicsStep/1000", "ratio",
       Goal::AtMost, 1.25},
      {"heap allocations per frame, steady play of the shipped level", "bench_autoplay",
       "Autoplay/iterations:5", "allocs_per_play_frame", Goal::AtMost, 0},
      {"heap allocations (malloc) per steady play frame, the flight recorder of --dev listening",
       "bench_flight_recorder", "FlightRecorderInPlay/iterations:3", "allocs_per_play_frame", Goal::AtMost,
       0},
      {"heap allocations (malloc) per steady play frame, --dev's recorder and inspector lists listening",
       "bench_flight_recorder", "RecorderAndInspectorListsInPlay/iterations:3", "allocs_per_play_frame",
       Goal::AtMost, 0},
      {"heap allocations (malloc) per steady play frame, --dev's recorder, lists and live reload",
       "bench_flight_recorder", "RecorderListsAndLiveReloadInPlay/iterations:3", "allocs_per_play_frame",
       Goal::AtMost, 0},
      {"heap allocations (malloc) per steady frame, worst of the 24 levels", "bench_level_heap",
       "SteadyFrameAllocations/iterations:1", "allocs_per_steady_frame_worst", Goal::AtMost, 0},
      {"heap allocations (malloc) per steady frame, the worst level", "bench_level_heap",
       "SteadyFrameAllocations/iterations:1", "worst_level", Goal::Shown},
      {"destroy 10,000 resting bodies over destroy 1,000 (time)", "bench_physics",
       "DestroyBodies/iterations:1", "ratio_10000_to_1000", Goal::AtMost, 12},
      {"all-asleep physics step, 10,000 bodies over 1,000 (time)", "bench_physics",
       "AllAsleepStep/iterations:1", "ratio_10000_to_1000", Goal::AtMost, 12},
      {"first step after one of 10,000 bodies at rest is pushed (ms)", "bench_physics",
       "WakeAfterRest/iterations:1", "first_step_ms_at_rest_skipped", Goal::Shown},
      {"the same with every step walked, as Bullet's own (ms)", "bench_physics", "WakeAfterRest/iterations:1",
       "first_step_ms_every_step_walked", Goal::Shown},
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
      {"windowed frame CPU time p99 with --dev's tools closed, share of the frame budget (offscreen)",
       "bench_window", "BM_WindowFrameCpuDevToolsClosed/iterations:1", "cpu_p99_of_budget", Goal::AtMost,
       0.15},
      {"windowed frame + GL finish, wall clock median, share of the budget, 4x multisampling", "bench_window",
       "BM_WindowFrameWithGlFinish/iterations:1", "wall_median_of_budget", Goal::AtMost, 0.35},
      {"windowed frame + GL finish, wall clock median, share of the budget, no multisampling", "bench_window",
       "BM_WindowFrameWithGlFinishNoMultisampling/iterations:1", "wall_median_of_budget", Goal::AtMost, 0.35},
      // Goals: half of what the shipped scene cost over an empty one before start-up was trimmed
      // (15 ms of processor time, 7.0 MiB, on the machine the project is built on).
      {"start-up to 0 frames, shipped scene minus an empty one: processor time (ms)", "bench_startup",
       "BM_StartUp/iterations:1", "scene_cpu_ms", Goal::AtMost, 7.5},
      {"start-up to 0 frames, shipped scene minus an empty one: wall time (ms)", "bench_startup",
       "BM_StartUp/iterations:1", "scene_ms", Goal::Shown},
      {"start-up to 0 frames, shipped scene minus an empty one: peak resident MiB", "bench_startup",
       "BM_StartUp/iterations:1", "scene_peak_MiB", Goal::AtMost, 3.5},
      {"the game's window under Xvfb + llvmpipe in play: frames per second", "bench_window_pace",
       "BM_WindowPace/iterations:1", "fps", Goal::Within, 60, 0.5},
      {"the game's window under Xvfb + llvmpipe in play: frame interval p99 (ms)", "bench_window_pace",
       "BM_WindowPace/iterations:1", "interval_p99_ms", Goal::AtMost, 18},
      {"the game's window under Xvfb + llvmpipe in play: the process's CPU ms per frame shown",
       "bench_window_pace", "BM_WindowPace/iterations:1", "process_cpu_ms_per_frame", Goal::Shown},
  };
  return figures;
}

std::string GoalText(const Figure& f) {
  char target[32];
  // %g drops trailing zeros, so a target of 0.20 reads "0.2" while 1.25 stays as it is.
  std::snprintf(target, sizeof target, "%g", f.target);
  if (f.goal == Goal::Shown) return "—";
  if (f.goal == Goal::AtLeast) return std::string("≥ ") + target;
  if (f.goal == Goal::Within) {
    char within[32];
    std::snprintf(within, sizeof within, "%g", f.within);
    return std::string(target) + " ± " + within;
  }
  // Only AtMost reaches this line. A zero target is written without the sign, as the allocation
  // counts that use it cannot go below zero.
  return f.target == 0 ? "0" : std::string("≤ ") + target;
}

std::string FormatValue(double value) {
  char text[64];
  const double magnitude = std::fabs(value);
  // Whole numbers go first so that a true zero prints as "0", while a tiny remainder such as
  // 0.0004 prints as "0.000" and can be told apart from it.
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
    // Recorded before the lookup, so a benchmark claimed by a figure is left out of the second
    // pass whether or not its counter was found.
    named.insert({f.program, f.benchmark});
    // "not measured" is the starting verdict and survives when the benchmark is absent, or when it
    // has neither a numeric counter nor an error message.
    TableRow row{f.label, "", GoalText(f), "not measured"};
    const nlohmann::json* b = FindBenchmark(results, f.program, f.benchmark);
    // Counters sit beside the time fields in the benchmark's own object. The contains test guards
    // the const operator[], which must not be given a missing key.
    if (b && b->contains(f.counter) && (*b)[f.counter].is_number()) {
      const double value = (*b)[f.counter].get<double>();
      row.value = FormatValue(value);
      row.verdict = f.goal == Goal::Shown ? "" : Meets(f, value) ? "met" : "MISSED";
    } else if (b && b->contains("error_message")) {
      // Reached when a benchmark gave up through SkipWithError, for example "failed: Xvfb did not
      // start"; the value cell stays empty.
      row.verdict = "failed: " + (*b)["error_message"].get<std::string>();
    }
    rows.push_back(row);
  }
  // The map is sorted by program name, so these rows come in that order, and within a program in
  // the order of its list.
  for (const auto& [program, list] : results) {
    if (!list.is_array()) continue;
    for (const nlohmann::json& b : list) {
      if (!b.is_object() || !b.contains("name")) continue;
      const std::string name = b["name"].get<std::string>();
      // With repetitions, Google Benchmark also writes aggregate entries such as mean and stddev;
      // only plain iteration runs are wanted here. An entry without run_type counts as one.
      if (named.contains({program, name}) || b.value("run_type", "iteration") != "iteration") continue;
      rows.push_back({program + " " + name, TimeText(b), "—", ""});
    }
  }
  return rows;
}

}  // namespace kb::bench
