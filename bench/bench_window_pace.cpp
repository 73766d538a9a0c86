// The window's pace as the display sees it: the real game (the shipped binary) in its window on a
// virtual X server (Xvfb) with Mesa's llvmpipe, its buffer swaps timed by a library preloaded into
// it (swap_clock/), taps given to the window by xdotool as a player's clicks. After the splash
// the start button is clicked, and while the gun is kept in the air by a click every half
// second, the swaps of 8 seconds of play are counted: frames per second (goal 60 +- 0.5) and the
// 99th percentile of the interval between two swaps (goal <= 18 ms). Beside them, the processor
// time the game's process took (every thread, the driver's included) per frame shown in those
// seconds, as the system counts it.
//
// KB_BENCH_KICKBACK names another binary to measure (an older build, to compare with), and
// KB_BENCH_KICKBACK_ARGS the options to give it, split at spaces (e.g. "--dev").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr auto kSplashAndMenu = milliseconds(9000);
constexpr auto kWarmUp = milliseconds(1000);  // the first second of play is left out
constexpr auto kMeasured = milliseconds(8000);
constexpr auto kClickEvery = milliseconds(500);
// The start button's centre in the 540 x 960 window, and where the player taps in play.
constexpr const char* kStartX = "270";
constexpr const char* kStartY = "720";
constexpr const char* kPlayX = "270";
constexpr const char* kPlayY = "480";

// Runs a program with its output into `log`; its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((fs::path(dirs.substr(start, end - start)) / program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A display number no X server holds.
int FreeDisplay() {
  for (int n = 90; n < 200; ++n)
    if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
        !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      return n;
  return -1;
}

bool Click(const std::string& display, const char* x, const char* y, const fs::path& log) {
  // --sync waits for the window: a game that never opened it must not hold the run for ever.
  const pid_t pid = Spawn({"timeout", "10", "xdotool", "search", "--sync", "--name", "Kickback", "mousemove",
                           "--window", "%1", x, y, "click", "1"},
                          {"DISPLAY=" + display}, log);
  return pid > 0 && Wait(pid) == 0;
}

std::vector<double> SwapTimes(const fs::path& file) {
  std::vector<double> seconds;
  std::ifstream in(file);
  for (long long ns = 0; in >> ns;) seconds.push_back(static_cast<double>(ns) / 1e9);
  return seconds;
}

// The processor time of a process so far (user and system, all its threads), in seconds; -1 when
// it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which is in parentheses and may hold spaces.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long user = -1, system = -1;
  for (int n = 3; fields >> field && n <= 15; ++n) {
    if (n == 14) user = std::stoll(field);
    if (n == 15) system = std::stoll(field);
  }
  if (user < 0 || system < 0) return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<std::string> GameCommand(const std::string& binary) {
  std::vector<std::string> command{binary};
  const char* args = std::getenv("KB_BENCH_KICKBACK_ARGS");
  std::istringstream words(args ? args : "");
  for (std::string word; words >> word;) command.push_back(word);
  return command;
}

void BM_WindowPace(benchmark::State& state) {
  for (const char* program : {"Xvfb", "xdotool"})
    if (!OnPath(program)) {
      state.SkipWithError(
          (std::string(program) + " is not installed (scripts/packages.d/render.list)").c_str());
      return;
    }
  kb::bench::RunFolder folder("kb-bench-window-pace");
  const fs::path log = folder.path() / "run.log", swaps = folder.path() / "swaps.txt";
  const int number = FreeDisplay();
  const std::string display = ":" + std::to_string(number);
  const char* other = std::getenv("KB_BENCH_KICKBACK");
  const std::string binary = other && *other ? other : KB_KICKBACK_PATH;
  double fps = 0, p99 = 0, median = 0, cpuMsPerFrame = 0;
  for (auto _ : state) {
    const pid_t x = Spawn({"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, log);
    if (x <= 0) {
      state.SkipWithError("Xvfb did not start");
      return;
    }
    std::this_thread::sleep_for(milliseconds(500));
    const pid_t game =
        Spawn(GameCommand(binary),
              {"DISPLAY=" + display, "LD_PRELOAD=" KB_SWAP_CLOCK_PATH, "KB_SWAP_TIMES=" + swaps.string(),
               "XDG_DATA_HOME=" + (folder.path() / "data").string(), "SDL_AUDIODRIVER=dummy"},
              log);
    std::this_thread::sleep_for(kSplashAndMenu);
    const bool started = Click(display, kStartX, kStartY, log);
    const auto playFrom = std::chrono::steady_clock::now() + kWarmUp;
    const auto playTo = playFrom + kMeasured;
    double cpuFrom = -1;
    std::chrono::steady_clock::time_point cpuFromAt{};
    while (started && std::chrono::steady_clock::now() < playTo) {
      std::this_thread::sleep_for(kClickEvery);
      if (cpuFrom < 0 && std::chrono::steady_clock::now() >= playFrom) {
        cpuFromAt = std::chrono::steady_clock::now();
        cpuFrom = ProcessCpuSeconds(game);
      }
      Click(display, kPlayX, kPlayY, log);
    }
    const double cpuTo = ProcessCpuSeconds(game);
    const auto cpuUntil = std::chrono::steady_clock::now();
    if (game > 0) kill(game, SIGTERM);  // SDL turns it into the window's quit
    const int gameExit = game > 0 ? Wait(game) : -1;
    kill(x, SIGTERM);
    Wait(x);
    if (!started || gameExit != 0) {
      // The run's folder goes with the benchmark: its log's last line is said here.
      std::ifstream in(log);
      std::string line, last;
      while (std::getline(in, line))
        if (!line.empty()) last = line;
      state.SkipWithError(
          ("the game did not run in the window (exit " + std::to_string(gameExit) + "): " + last).c_str());
      return;
    }
    // The swaps of the measured seconds, on the same clock (CLOCK_MONOTONIC) as steady_clock.
    const auto toSeconds = [](std::chrono::steady_clock::time_point t) {
      return std::chrono::duration<double>(t.time_since_epoch()).count();
    };
    std::vector<double> times = SwapTimes(swaps);
    std::erase_if(times, [&](double t) { return t < toSeconds(playFrom) || t > toSeconds(playTo); });
    if (times.size() < 60) {
      state.SkipWithError("too few frames were shown");
      return;
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i) intervals.push_back((times[i] - times[i - 1]) * 1000.0);
    std::sort(intervals.begin(), intervals.end());
    fps = static_cast<double>(times.size() - 1) / (times.back() - times.front());
    if (cpuFrom >= 0 && cpuTo >= 0) {
      // The frames shown while the processor time was counted, at the rate measured.
      const double sampledSeconds = toSeconds(cpuUntil) - toSeconds(cpuFromAt);
      cpuMsPerFrame = (cpuTo - cpuFrom) * 1000.0 / (fps * sampledSeconds);
    }
    median = intervals[intervals.size() / 2];
    p99 = intervals[std::min(intervals.size() - 1,
                             static_cast<size_t>(0.99 * static_cast<double>(intervals.size())))];
  }
  state.counters["fps"] = fps;
  state.counters["fps_off_60"] = std::fabs(fps - 60.0);
  state.counters["interval_median_ms"] = median;
  state.counters["interval_p99_ms"] = p99;
  state.counters["process_cpu_ms_per_frame"] = cpuMsPerFrame;
}
BENCHMARK(BM_WindowPace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
