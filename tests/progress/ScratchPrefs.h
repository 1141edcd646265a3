#pragma once
// A real preferences file in a scratch folder of its own, and a way to read back what a crash
// right now would leave on disk.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/PrefsStore.h"

namespace vireon::testing {

struct ScratchPrefs {
  ScratchPrefs() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::path(VIREON_BINARY_DIR) / "test-scratch" / "progress" /
          (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "prefs.json";
    store.Load(file);
  }

  /// Writes a value as a previous run would have left it, then reloads the store.
  void Seed(const std::string& key, const std::string& value) {
    eng::PrefsStore earlier;
    earlier.Load(file);
    earlier.SetString(key, value);
    ASSERT_TRUE(earlier.Save());
    store.Load(file);
  }
  /// The string under `key` in the file on disk (empty when absent).
  std::string Durable(const std::string& key) const {
    eng::PrefsStore onDisk;
    onDisk.Load(file);
    return onDisk.GetString(key);
  }
  bool DurableHas(const std::string& key) const {
    eng::PrefsStore onDisk;
    onDisk.Load(file);
    return onDisk.HasKey(key);
  }

  std::filesystem::path dir;
  std::filesystem::path file;
  eng::PrefsStore store;
};

}  // namespace vireon::testing
