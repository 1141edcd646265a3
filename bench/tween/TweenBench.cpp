// 10,000 running float tweens stepped once per iteration. Goal: median under 1 ms.
//   build/release/bench/tween/bench_tween
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/tween/TweenManager.h"

namespace {

void BM_StepRunningFloatTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  eng::TweenManager tweens;
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  for (int i = 0; i < count; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    // Infinite yoyo loops keep every tween running however many iterations are timed;
    // the eases vary so the step is not one branch all along.
    tweens.To([v] { return *v; }, [v](float n) { *v = n; }, 1.0f + i % 7, 0.5f + (i % 13) * 0.1f)
        .SetEase(static_cast<eng::Ease>(i % eng::kEaseCount))
        .SetLoops(-1, eng::LoopType::Yoyo);
  }
  tweens.Update(0.0f, 0.0f);  // starts them all: start values read outside the timing
  for (auto _ : state) {
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepRunningFloatTweens)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
