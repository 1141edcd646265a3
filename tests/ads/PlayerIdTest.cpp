// The analytics player id: one per data folder, kept across runs in "analytics.player", and a
// file that holds no id is replaced rather than sent on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/platform/PlatformServices.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/core/GameConfig.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The player of the last line written without a sender (straight to the file).
std::string LastPlayer(const fs::path& dir) {
  std::ifstream in(dir / "analytics.jsonl");
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return nlohmann::json::parse(last).at("player").get<std::string>();
}

TEST(PlayerId, OnePerDataFolderKeptAcrossRuns) {
  const std::string valid = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    bool kept;         // the file's id is the one sent
  } cases[] = {{"none", nullptr, false},
               {"valid", "0123456789abcdef0123456789abcdef\n", true},
               {"short", "0123456789abcdef\n", false},
               {"not hex", "0123456789abcdef0123456789abcdeg\n", false},
               {"json", "{\"player\": \"x\"}", false}};
  eng::PlatformServices::SetAnalytics(nullptr);
  const fs::path root =
      fs::temp_directory_path() / ("vireon-player-id-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root / c.name;
    fs::create_directories(dir);
    if (c.file) std::ofstream(dir / "analytics.player") << c.file;
    vireon::GameConfigOptions o;
    o.dataDir = dir;
    o.configFile = dir / "none.json";
    vireon::GameConfig::Setup(o);
    ASSERT_EQ(vireon::GameConfig::persistentDataPath(), dir);
    vireon::OurGameAnalysis::Event("first");
    const std::string id = LastPlayer(dir);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id == valid, c.kept);
    // What was sent is what the folder keeps for the next run.
    std::string stored = Read(dir / "analytics.player");
    stored.erase(stored.find_last_not_of('\n') + 1);
    EXPECT_EQ(stored, id);
    vireon::OurGameAnalysis::Event("second");
    EXPECT_EQ(LastPlayer(dir), id);
  }
  fs::remove_all(root);
}

}  // namespace
