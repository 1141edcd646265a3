// SaveData: serialise the whole record and replace the stored file durably, as every change
// of the player record does, through the real preferences store (temporary file, fsync,
// rename, folder fsync). Run with --benchmark_repetitions=10 for the median.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"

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
  // Each save has a change to keep: a text already stored is not written again.
  for (auto _ : state) vireon::PlayerLocalData::ModifWatchVideoCount(1);
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

// A whole operation with a cost and three goods (a skin purchase that is also a watched video
// and a level unlock) in one transaction: the counter "saves" is durable saves per operation.
void BM_OperationInOneTransaction(benchmark::State& state) {
  eng::log::SetConsole(false);
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "bench-scratch" / "progress-tx";
  fs::remove_all(dir);
  fs::create_directories(dir);
  eng::PrefsStore store;
  store.Load(dir / "prefs.json");
  using P = vireon::PlayerLocalData;
  P::PullData(store);
  int64_t saves = 0;
  P::SetSaveHook([&saves](bool stored) { saves += stored ? 1 : 0; });
  for (auto _ : state) {
    if (P::Record().Diamond < 300) P::ModifDiamond(1'000'000);
    saves = 0;
    vireon::RecordTransaction tx;
    tx.Spend(&vireon::PlayerData::Diamond, 300);
    P::ModifOwnSkins(static_cast<int>(state.iterations() % 16));
    P::ModifUseSkin(static_cast<int>(state.iterations() % 16));
    P::ModifWatchVideoCount(1);
    P::ModifUnlockLevel(4);
    tx.Commit();
    state.counters["saves"] = static_cast<double>(saves);
  }
  P::SetSaveHook(nullptr);
}
BENCHMARK(BM_OperationInOneTransaction)->Unit(benchmark::kMicrosecond);

void BM_SerialiseRecord(benchmark::State& state) {
  vireon::PlayerData data;
  for (auto _ : state) benchmark::DoNotOptimize(data.ToJson());
}
BENCHMARK(BM_SerialiseRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
