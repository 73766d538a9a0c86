// Frame CPU time in the window: 600 frames of the shipped level in play (the player taps the
// start button, then shoots every third of a second), drawn offscreen on this machine's GL, the
// present/swap left out. Printed as the median and p99 share of the 16.7 ms budget of a 60 Hz
// frame; the goal is p99 <= 0.15.
//
// Two clocks: the main thread's own CPU time (the engine, the game, the renderer's work and
// what the GL driver does on the calling thread), and the wall time of the frame. Software GL
// (llvmpipe) shades vertices and sets up and bins triangles on the calling thread, which a GPU
// does itself, so here the first clock holds more than a GPU-equipped machine pays; the
// rasterising of pixels runs on the driver's own threads and is in neither clock, except as
// waits in the wall time, so a second run that waits for every frame to finish (glFinish)
// shows the pixels' own cost. That run is made with multisampling (the game's default, 4 samples
// a pixel) and without, for what smooth edges cost.
//
// And the frames of the first run again with the level makers' tools as `kickback --dev` has
// them while none is open (the flight recorder, the live reload's look at the assets, the
// inspector's log and event lists, each frame's hand to the closed views): what --dev costs.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devtools/dev_tools.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "render/glyph_atlas.h"
#include "render/renderer.h"
#include "render/window.h"
#include "ui/StartButtonTap.h"

namespace {

constexpr size_t kFrames = 600;
constexpr int kFramesToStart = 600;
constexpr double kBudgetMs = 1000.0 / 60.0;

struct Percentiles {
  double median, p99;
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

Percentiles Measure(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  return {at(0.5), at(0.99)};
}

enum class Mode { Drawn, DrawnAndFinished, NotDrawn, DrawnWithToolsClosed };

void WindowFrame(benchmark::State& state, Mode mode, int multisamples = kb::render::Renderer::kMultisamples) {
  const bool finish = mode == Mode::DrawnAndFinished;
  kb::render::WindowOptions options;
  options.offscreen = true;
  options.vsync = false;
  std::string error;
  auto window = kb::render::Window::Open(options, &error);
  const std::filesystem::path font = kb::render::FindFont(&error);
  if (!window || font.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "kickback-bench-window";
  std::filesystem::remove_all(data);
  kb::EngineOptions engineOptions;
  engineOptions.assetsRoot = KB_ASSETS_DIR;
  engineOptions.dataDir = data;
  engineOptions.seed = 1;
  Percentiles result{}, wall{};
  int samples = 0;
  for (auto _ : state) {
    std::unique_ptr<kb::devtools::DevTools> tools;
    if (mode == Mode::DrawnWithToolsClosed) {
      kb::devtools::DevToolsOptions toolOptions;
      toolOptions.dataDir = data;
      toolOptions.assetsRoot = KB_ASSETS_DIR;
      tools = std::make_unique<kb::devtools::DevTools>(std::move(toolOptions));
    }
    kb::Engine engine(engineOptions);
    kb::Screen::SetSize(options.width, options.height);
    kb::render::Renderer renderer(engine, font, multisamples);
    renderer.SetViewport({options.width, options.height});
    renderer.SetDrawing(mode != Mode::NotDrawn);
    if (tools) tools->Attach(engine);
    if (!engine.LoadSceneNow(0).ok()) {
      state.SkipWithError("the shipped scene does not load");
      return;
    }
    engine.RaiseFocus(true);
    std::vector<double> ms, wallMs;
    ms.reserve(kFrames);
    wallMs.reserve(kFrames);
    const kb::Vector2 centre{options.width * 0.5f, options.height * 0.5f};
    StartButtonTap startTap(1);
    // The start screen's frames (the splash, the menu) and the first second of play warm up.
    for (int frame = 1; ms.size() < kFrames; ++frame) {
      startTap.BeforeFrame(frame);
      // Once in play, a shot every third of a second along the course.
      const long long sinceStart = startTap.startFrame() ? frame - *startTap.startFrame() : -1;
      if (sinceStart >= 0 && sinceStart % 20 == 1) kb::Input::PointerDown(0, centre);
      if (sinceStart >= 0 && sinceStart % 20 == 3) kb::Input::PointerUp(0, centre);
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ThreadCpuMs();
      engine.Frame(1.0f / 60.0f);
      if (tools) {
        tools->AfterFrame(engine);
        tools->Draw(engine, options.width, options.height);
      }
      if (finish) glFinish();
      const double cpu = ThreadCpuMs() - cpuStart;
      const auto end = std::chrono::steady_clock::now();
      startTap.AfterFrame(frame);
      if (frame == kFramesToStart && !startTap.startFrame()) {
        state.SkipWithError("the start button could not be tapped: the level did not go into play");
        return;
      }
      if (sinceStart > 60) {
        ms.push_back(cpu);
        wallMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      }
      window->Present();
    }
    samples = renderer.multisamples();  // known once a frame is drawn
    tools.reset();                      // it watches the engine, as the window's goes before the engine does
    engine.Shutdown();
    result = Measure(ms);
    wall = Measure(wallMs);
  }
  state.counters["cpu_median_of_budget"] = result.median / kBudgetMs;
  state.counters["cpu_p99_of_budget"] = result.p99 / kBudgetMs;
  state.counters["wall_median_of_budget"] = wall.median / kBudgetMs;
  state.counters["wall_p99_of_budget"] = wall.p99 / kBudgetMs;
  const std::string what =
      std::string(mode == Mode::NotDrawn               ? "frame, nothing drawn"
                  : finish                             ? "frame + GL finish"
                  : mode == Mode::DrawnWithToolsClosed ? "frame, --dev's tools closed"
                                                       : "frame") +
      (samples ? " (" + std::to_string(samples) + "x multisampling)" : " (no multisampling)");
  std::printf("%s, main-thread CPU: median %.3f ms = %.3f of the 16.7 ms budget, p99 %.3f ms = %.3f\n",
              what.c_str(), result.median, result.median / kBudgetMs, result.p99, result.p99 / kBudgetMs);
  std::printf("%s, wall clock:      median %.3f ms = %.3f of the 16.7 ms budget, p99 %.3f ms = %.3f\n",
              what.c_str(), wall.median, wall.median / kBudgetMs, wall.p99, wall.p99 / kBudgetMs);
  std::filesystem::remove_all(data);
}

void BM_WindowFrameCpu(benchmark::State& state) {
  WindowFrame(state, Mode::Drawn);
}
void BM_WindowFrameWithGlFinish(benchmark::State& state) {
  WindowFrame(state, Mode::DrawnAndFinished);
}
void BM_WindowFrameWithGlFinishNoMultisampling(benchmark::State& state) {
  WindowFrame(state, Mode::DrawnAndFinished, 0);
}
void BM_WindowFrameCpuDevToolsClosed(benchmark::State& state) {
  WindowFrame(state, Mode::DrawnWithToolsClosed);
}
// The same frames with the renderer idle: the game and engine's own share of the figures above.
void BM_WindowFrameNothingDrawn(benchmark::State& state) {
  WindowFrame(state, Mode::NotDrawn);
}

}  // namespace

BENCHMARK(BM_WindowFrameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameCpuDevToolsClosed)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameWithGlFinish)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameWithGlFinishNoMultisampling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameNothingDrawn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
