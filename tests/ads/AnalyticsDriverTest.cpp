// Analytics through the real game executable and the real collector: the game is killed
// (SIGKILL) while the collector holds a batch it has kept but not yet answered, a torn line is
// left at the end of the queue, and the next run meets 404s, a redirect and 500s before the
// collector answers. Every event reaches the collector exactly once (ids counted there) and the
// queue is compacted.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "DriverRun.h"
#include "TestServers.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Config(const std::string& dir, const std::string& collector) {
  std::string file = dir + ".config.json";
  std::ofstream(file) << json{{"promotionServer", "http://127.0.0.1:9/Promotion/"},
                              {"desktop",
                               {{"adLoadDelayMs", 0}, {"analyticsCollector", collector}}}}
                             .dump();
  return file;
}

std::vector<json> Collected(const fs::path& file) {
  std::vector<json> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
  return out;
}

}  // namespace

TEST(AnalyticsDriver, KillMidBatchTornTailAndFaultsLoseAndRepeatNothing) {
  nettest::TempDir root;
  const std::string dir = FreshDataDir("analytics_kill");
  const fs::path collected = dir + ".collected.jsonl";
  fs::remove(collected);
  {
    // The collector keeps each batch, then takes 30 s to answer: the game dies meanwhile.
    auto slow = nettest::StartContentServer(
        root.path(), {"--collector", collected.string(), "--collect-delay", "30000"});
    const std::string script = dir + ".kill.script";
    std::ofstream(script) << "analytics send 120\nanalytics await 60\n";
    const pid_t game = nettest::Spawn(
        {std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon", "--headless", "--data-dir", dir,
         "--script", script, "--config", Config(dir, slow->base() + "/collect")},
        dir + ".kill.log");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Collected(collected).empty() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(Collected(collected).empty()) << "no batch reached the collector";
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
  }
  // A power cut in the middle of an append.
  std::ofstream(dir + "/analytics.jsonl", std::ios::app) << R"({"id":"torn-1","eve)";

  auto server = nettest::StartContentServer(
      root.path(), {"--collector", collected.string(), "--collect-faults", "404x3,302,500x2,413"});
  auto run = RunDriver("analytics send 5 after_kill\nanalytics await 60\ndump analytics\n", dir,
                       "--config '" + Config(dir, server->base() + "/collect") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  json dump;
  for (const auto& l : run.lines)
    if (l.find("\"queue\"") != std::string::npos) dump = json::parse(l);
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["queue"]["unsent"], 0);
  EXPECT_EQ(dump["queue"]["rejected"], 0);
  EXPECT_EQ(fs::file_size(dir + "/analytics.jsonl"), 0u);  // compacted
  EXPECT_EQ(server->Count("/moved"), 0u);

  std::map<std::string, int> ids;
  std::map<std::string, int> labels;  // per event name: labels seen
  for (const auto& e : Collected(collected)) {
    ++ids[e["id"].get<std::string>()];
    ++labels[e["event"].get<std::string>() + "/" + e.value("label", "")];
  }
  for (const auto& [id, n] : ids) EXPECT_EQ(n, 1) << id;
  for (int i = 0; i < 120; ++i) EXPECT_EQ(labels["driver_event/" + std::to_string(i)], 1) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(labels["after_kill/" + std::to_string(i)], 1) << i;
  EXPECT_EQ(ids.count("torn-1"), 0u);
}
