// The real level 0 in view: the game booted as the window build (GL renderer, 720×1280) on
// "Minuet", an auto run started, and every frame of a stretch of the run timed. Frames step
// the fixed 1/60 s clock with no frame cap, so the run is the same however fast the machine
// draws. Run with SDL_VIDEODRIVER=offscreen on a machine without a display.
//
// Counters: render_median_ms / render_p95_ms (the render phase: plan, draw, blit and swap,
// GPU work finished), frame_median_ms (the whole frame), draw_calls (median per frame) and
// draw_calls_max, instances (median), line_z (how far the line got), worker_cpu_ms and
// main_cpu_ms (CPU time a frame of the other threads, llvmpipe's rasteriser, and of the main
// thread: less disturbed than wall time by other work on a shared machine).
//
// BM_ClearAndSwapFloor: the same 720x1280 window cleared (colour and depth) and swapped with
// nothing drawn, the part of every frame no scene change can remove; floor_median_ms and
// floor_p95_ms. On a software rasteriser it shows how fast the machine is that day.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "apps/vireon/App.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/time/Clock.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double CpuMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Arg: seconds of the run to time, after the first second (the camera settles).
void BM_Level0InView(benchmark::State& state) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "bench-data" / "render-level0";
  fs::remove_all(dir / "data");
  const int frames = int(state.range(0)) * 60;
  for (auto _ : state) {
    vireon::Options opt;
    opt.dataDir = (dir / "data").string();
    opt.level = "Minuet";
    opt.maxFps = 0;  // no cap, no vsync: time the drawing, not the wait
    vireon::App app(opt);
    // The song's clock follows the frames, as in a headless run, whatever device there is.
    eng::AudioSystem::SetBackend(std::make_shared<eng::SimulatedAudioBackend>());
    if (!app.Boot()) {
      state.SkipWithError("boot failed (no GL context? try SDL_VIDEODRIVER=offscreen)");
      return;
    }
    eng::FixedFrameClock step(1.0 / 60.0);
    app.loop().SetClock(step);

    // The render phase is timed from the end of LateUpdate to the end of the frame.
    Clock::time_point renderStart;
    std::vector<double> render, whole, calls, instances;
    bool timing = false;
    app.loop().Add(eng::FrameLoop::Phase::LateUpdate, [&] { renderStart = Clock::now(); });
    app.loop().Add(eng::FrameLoop::Phase::EndOfFrame, [&] {
      if (!timing) return;
      glFinish();
      render.push_back(Ms(renderStart, Clock::now()));
      const auto& stats = app.display().renderer().lastFrame().stats;
      calls.push_back(stats.drawCalls);
      instances.push_back(stats.instances);
    });

    app.Frame();
    vireon::GameManager* gm = vireon::GameManager::Instance();
    if (!gm || !gm->lineController.get()) {
      state.SkipWithError("level 0 has no line");
      return;
    }
    gm->IsAuto = true;
    gm->gameStart();
    for (int f = 0; f < 60; ++f) app.Frame();
    const double process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    timing = true;
    for (int f = 0; f < frames; ++f) {
      const auto t0 = Clock::now();
      app.Frame();
      whole.push_back(Ms(t0, Clock::now()));
    }
    timing = false;
    const double main = CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0;
    const double process = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    state.counters["worker_cpu_ms"] = (process - main) / frames;
    state.counters["main_cpu_ms"] = main / frames;
    state.counters["render_median_ms"] = Percentile(render, 0.5);
    state.counters["render_p95_ms"] = Percentile(render, 0.95);
    state.counters["frame_median_ms"] = Percentile(whole, 0.5);
    state.counters["draw_calls"] = Percentile(calls, 0.5);
    state.counters["draw_calls_max"] = Percentile(calls, 1.0);
    state.counters["instances"] = Percentile(instances, 0.5);
    state.counters["line_z"] = gm->lineController->transform()->position().z;
  }
}
BENCHMARK(BM_Level0InView)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Arg: frames to time.
void BM_ClearAndSwapFloor(benchmark::State& state) {
  eng::WindowDesc desc;
  desc.vsync = false;
  desc.maxFps = 0;
  for (auto _ : state) {
    auto window = eng::Window::Create(desc);
    if (!window) {
      state.SkipWithError("no GL window (try SDL_VIDEODRIVER=offscreen)");
      return;
    }
    const glm::ivec2 size = window->drawableSize();
    std::vector<double> times;
    for (int f = 0; f < 60 + int(state.range(0)); ++f) {
      const auto t0 = Clock::now();
      glViewport(0, 0, size.x, size.y);
      glClearColor(0.66f, 0.86f, 0.92f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      window->Present();
      glFinish();
      if (f >= 60) times.push_back(Ms(t0, Clock::now()));
    }
    state.counters["floor_median_ms"] = Percentile(times, 0.5);
    state.counters["floor_p95_ms"] = Percentile(times, 0.95);
  }
}
BENCHMARK(BM_ClearAndSwapFloor)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
