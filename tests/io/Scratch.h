#pragma once
// A fresh folder of real files per test, under the build tree, removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::path(VIREON_BINARY_DIR) / "test-scratch" /
          (std::string(info->test_suite_name()) + "." + info->name() + "-" +
           std::to_string(::getpid()));
    // Parameterised names contain '/'.
    dir = dir.parent_path() / [&] {
      std::string n = dir.filename().string();
      for (char& c : n)
        if (c == '/') c = '_';
      return n;
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
