// Physics cost of a level-sized scene: 5,000 floor tiles, 200 trigger volumes and the line, a
// dynamic box moved by code at 10 units/s with a ground ray cast each frame, as the game does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kSpeed = 10.f;
constexpr int kRows = 2500;  // tiles along +Z, two abreast
constexpr float kWrapZ = kRows - 50.f;

// The floor in segments of 50 tiles under parent objects, the pickups under one parent.
struct Level {
  explicit Level(bool markStatic) {
    for (int seg = 0; seg < kRows * 2 / 50; ++seg) {
      eng::GameObject* parent = world.CreateObject("Segment");
      const int pair = seg / 2;  // two segments side by side
      parent->transform().SetPosition({0, 0, float(pair * 50)});
      for (int i = 0; i < 50; ++i) {
        eng::GameObject* tile = world.CreateObject("Tile", &parent->transform());
        tile->isStatic = markStatic;
        tile->transform().SetLocalPosition({float(seg % 2), 0, float(i)});
        tile->AddComponent<eng::BoxCollider>();
      }
    }
    eng::GameObject* pickups = world.CreateObject("Pickups");
    for (int i = 0; i < 200; ++i) {
      eng::GameObject* d = world.CreateObject("Diamond", &pickups->transform());
      d->isStatic = markStatic;
      d->transform().SetPosition({0, 1, 5 + i * 7.5f});
      d->AddComponent<eng::BoxCollider>()->isTrigger = true;
    }
    line = world.CreateObject("Line");
    line->transform().SetPosition({0, 1, 0});
    line->AddComponent<eng::BoxCollider>();
    auto* rb = line->AddComponent<eng::Rigidbody>();
    rb->freezeRotation = true;
  }

  // One frame of the line: physics phase, then the line's Update (ground test, advance).
  bool Frame() {
    physics.Simulate(kDt);
    const bool grounded =
        !physics.RayCastAll(line->transform().position(), {0, -1, 0}, 0.5f + 0.15f).empty();
    eng::Transform& t = line->transform();
    t.Translate({0, 0, kSpeed * kDt});
    if (t.position().z > kWrapZ) t.SetPosition({0, 1, 0});
    return grounded;
  }

  eng::World world;
  eng::PhysicsSystem physics{world};
  eng::GameObject* line = nullptr;
};

void BM_PhysicsFrame(benchmark::State& state) {
  Level level(state.range(0) != 0);
  for (int i = 0; i < 10; ++i) level.Frame();
  for (auto _ : state) benchmark::DoNotOptimize(level.Frame());
}
BENCHMARK(BM_PhysicsFrame)->ArgName("tilesStatic")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole 150 s run at 60 frames a second: wall time, and the median and worst frame.
void BM_Run150s(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Level level(state.range(0) != 0);
    std::vector<double> frameUs;
    frameUs.reserve(150 * 60);
    int grounded = 0;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 150 * 60; ++frame) {
      const auto t0 = std::chrono::steady_clock::now();
      grounded += level.Frame();
      frameUs.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::sort(frameUs.begin(), frameUs.end());
    state.counters["wall_ms"] = wallMs;
    state.counters["median_us"] = frameUs[frameUs.size() / 2];
    state.counters["p99_us"] = frameUs[frameUs.size() * 99 / 100];
    state.counters["max_us"] = frameUs.back();
    state.counters["grounded_frames"] = grounded;
  }
}
BENCHMARK(BM_Run150s)
    ->ArgName("tilesStatic")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
