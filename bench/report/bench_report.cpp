// bench_report: runs every benchmark program next to it and prints one table of the project's
// figures beside their goals. bench/run builds the bench preset and calls it.
//
//   bench_report [--only NAME...]    results and logs go to <its folder>/results/
//
// Exit code 0 when every program ran (a missed goal shows in the table), 1 when one failed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/console/progress_line.h"
#include "app/console/result_table.h"
#include "bench/report/figures.h"

// Programs run one at a time, in name order, each as a child process that writes its figures to a
// JSON file and its console text to a log. main parses each JSON file into a map keyed by program
// name, and the rows are built from that map alone. A failed program still gets an entry, empty if
// it left no readable JSON, so the table is printed either way and the failure shows in the exit
// code.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `program` with `args`, its output into `log`; the exit status, or -1.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: stdout is opened onto the log first, then stderr is made a copy of it.
  // Sharing one open file keeps one write position, so neither stream overwrites the other.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of `words`, which must not change until the spawn
  // returns; the list has to end in a null pointer.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal has no exit status and gives -1, which main counts as a failure
  // like any other non-zero value.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> BenchmarkPrograms(const fs::path& folder, const std::vector<std::string>& only) {
  std::vector<fs::path> programs;
  std::error_code ec;
  // With `ec` passed, a folder that cannot be opened gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // This program has the prefix too; without the exclusion it would start itself again and
    // again.
    if (!name.starts_with("bench_") || name == "bench_report" || !entry.is_regular_file(ec)) continue;
    if (access(entry.path().c_str(), X_OK) != 0) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
    programs.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting keeps the run order the same each time.
  std::sort(programs.begin(), programs.end());
  return programs;
}

nlohmann::json ReadBenchmarks(const fs::path& file) {
  std::ifstream in(file);
  // Parsing with exceptions off turns a missing, empty or cut-off file into a discarded value,
  // which becomes an empty list below.
  const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
  if (all.is_discarded() || !all.is_object() || !all.contains("benchmarks")) return nlohmann::json::array();
  return all["benchmarks"];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each name needs its own --only, spelled as the whole file name; a trailing --only without a
    // name ends in the usage text.
    if (arg == "--only" && i + 1 < argc) {
      only.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_report [--only bench_NAME]...\n");
      return 2;
    }
  }
  const fs::path folder = fs::canonical("/proc/self/exe").parent_path();
  const fs::path resultsFolder = folder / "results";
  fs::create_directories(resultsFolder);

  kb::app::ProgressLine progress(stderr);
  kb::bench::Results results;
  int failed = 0;
  const std::vector<fs::path> programs = BenchmarkPrograms(folder, only);
  for (size_t i = 0; i < programs.size(); ++i) {
    const std::string name = programs[i].filename().string();
    progress.Status("running " + name + " (" + std::to_string(i + 1) + " of " +
                    std::to_string(programs.size()) + ")");
    const fs::path json = resultsFolder / (name + ".json"), log = resultsFolder / (name + ".log");
    // Results of an earlier run must go first, or a program that crashes before writing would show
    // its old figures as new.
    fs::remove(json);
    const int status =
        RunProgram(programs[i], {"--benchmark_out=" + json.string(), "--benchmark_out_format=json"}, log);
    if (status != 0) {
      progress.Line(name + " failed (exit " + std::to_string(status) + "); its output is in " + log.string());
      ++failed;
    }
    results[name] = ReadBenchmarks(json);
  }
  progress.Done();

  using kb::app::ResultTable;
  ResultTable table({{"figure", ResultTable::Align::Left},
                     {"value", ResultTable::Align::Right},
                     {"goal", ResultTable::Align::Right},
                     {"", ResultTable::Align::Left}});
  for (const kb::bench::TableRow& row : kb::bench::BuildRows(kb::bench::ProjectFigures(), results))
    table.AddRow({row.figure, row.value, row.goal, row.verdict});
  std::fputs(table.Render().c_str(), stdout);
  std::printf("Results and logs: %s\n", resultsFolder.c_str());
  return failed == 0 ? 0 : 1;
}
