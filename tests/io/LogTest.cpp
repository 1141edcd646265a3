#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/io/Log.h"

TEST(Log, PassesChineseThroughUnchanged) {
  eng::log::ClearRecent();
  eng::log::Info("下载完成 {}", 3);
  auto lines = eng::log::Recent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "下载完成 3");
}

namespace {
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(Log, FileLinesAreTimeStampedAndTheFileRotates) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / "log-rotation";
  fs::remove_all(dir);
  eng::log::SetFileLimits({.maxBytes = 4096, .keep = 2});
  eng::log::SetConsole(false);
  eng::log::SetFile(dir / "log.txt");
  for (int i = 0; i < 400; ++i) eng::log::Info("line {} 下载", i);
  eng::log::SetFile({});
  eng::log::SetConsole(true);
  eng::log::SetFileLimits({});

  // Bounded: the current file and two old ones, none much over the limit.
  EXPECT_TRUE(fs::exists(dir / "log.txt"));
  EXPECT_TRUE(fs::exists(dir / "log.1.txt"));
  EXPECT_TRUE(fs::exists(dir / "log.2.txt"));
  EXPECT_FALSE(fs::exists(dir / "log.3.txt"));
  for (auto& f : fs::directory_iterator(dir)) EXPECT_LE(fs::file_size(f), 4096u + 128u);

  // The newest line is last in log.txt, with the date, the time and the level before it.
  const std::string text = ReadAll(dir / "log.txt");
  const size_t last = text.rfind("line 399 下载");
  ASSERT_NE(last, std::string::npos);
  const std::string line = text.substr(text.rfind('\n', last - 1) + 1, last);
  EXPECT_TRUE(std::regex_search(
      line, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[info\] line 399)")))
      << line;
}
