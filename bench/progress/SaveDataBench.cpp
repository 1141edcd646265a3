// SaveData: serialise the whole record and replace the stored file durably, as every change
// of the player record does. Run with --benchmark_repetitions=10 for the median.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "game/progress/PlayerLocalData.h"

namespace {

namespace fs = std::filesystem;

// Stand-in for the preferences file: every Save writes a temporary file, fsyncs it, renames it
// over the old one and fsyncs the folder.
class DurableFileStore : public vireon::KeyValueStore {
 public:
  explicit DurableFileStore(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }
  std::string GetString(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? std::string() : it->second;
  }
  void SetString(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = std::string(value);
  }
  bool HasKey(std::string_view key) const override { return values_.count(std::string(key)); }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  bool Save() override {
    const std::string text = nlohmann::json(values_).dump();
    const fs::path tmp = dir_ / "prefs.json.tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    ok = ok && ::rename(tmp.c_str(), (dir_ / "prefs.json").c_str()) == 0;
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      ok = ::fsync(dfd) == 0 && ok;
      ::close(dfd);
    }
    return ok;
  }

 private:
  fs::path dir_;
  std::map<std::string, std::string> values_;
};

void BM_SaveData(benchmark::State& state) {
  eng::log::SetConsole(false);
  DurableFileStore store(fs::path(VIREON_BINARY_DIR) / "bench-scratch" / "progress");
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
