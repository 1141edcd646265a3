// SaveData: serialise the whole record and replace the stored file durably, as every change
// of the player record does, through the real preferences store (temporary file, fsync,
// rename, folder fsync). Run with --benchmark_repetitions=10 for the median.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/progress/PlayerLocalData.h"

namespace {

namespace fs = std::filesystem;

void BM_SaveData(benchmark::State& state) {
  eng::log::SetConsole(false);
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "bench-scratch" / "progress";
  fs::remove_all(dir);
  fs::create_directories(dir);
  eng::PrefsStore store;
  store.Load(dir / "prefs.json");
  vireon::PlayerLocalData::PullData(store);
  // A player some way in: sign-ins, claims, skins.
  for (int i = 1; i <= 7; ++i) vireon::PlayerLocalData::ModifSignRate(1'766'448'000'000 + i);
  for (int i = 0; i < 10; ++i) vireon::PlayerLocalData::ModifTaskRewardGetCount(i);
  for (int i = 0; i < 16; ++i) vireon::PlayerLocalData::ModifOwnSkins(i);
  for (auto _ : state) vireon::PlayerLocalData::SaveData();
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

void BM_SerialiseRecord(benchmark::State& state) {
  vireon::PlayerData data;
  for (auto _ : state) benchmark::DoNotOptimize(data.ToJson());
}
BENCHMARK(BM_SerialiseRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
