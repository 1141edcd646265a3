// Analytics batches against the real collector of tools/content-server: every event arrives
// once, events wait on disk while the collector is unreachable (across restarts), and a batch
// sent again is dropped by the collector. Also run under the thread sanitizer (tsan preset).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "TestServers.h"
#include "engine/platform/AnalyticsSender.h"

namespace {

namespace fs = std::filesystem;

eng::AnalyticsSenderSettings Settings(const fs::path& dir, const std::string& url) {
  eng::AnalyticsSenderSettings s;
  s.file = dir / "analytics.jsonl";
  s.stateFile = dir / "analytics.sent";
  s.collectorUrl = url;
  s.batchLines = 10;
  s.flushDelayMs = 10;
  s.retryMs = 20;
  return s;
}

void SendEvents(eng::AnalyticsSender& s, int from, int n) {
  for (int i = from; i < from + n; ++i)
    s.Send(nlohmann::json{
        {"id", "run-" + std::to_string(i)}, {"event", "e"}, {"label", std::to_string(i)}}
               .dump());
}

// The ids the collector kept, in order; fails the test on a duplicate.
std::vector<std::string> Collected(const fs::path& file) {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto id = nlohmann::json::parse(line)["id"].get<std::string>();
    EXPECT_TRUE(seen.insert(id).second) << "sent twice: " << id;
    ids.push_back(id);
  }
  return ids;
}

int FreePort() {
  // A port the content server picked and gave back.
  nettest::TempDir d;
  auto s = nettest::StartContentServer(d.path());
  const int port = s->port();
  s->Stop();
  return port;
}

}  // namespace

TEST(AnalyticsSender, EveryEventArrivesOnceInBatches) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  auto server = nettest::StartContentServer(root.path(), {"--collector", collected.string()});
  eng::AnalyticsSender sender(Settings(dir.path(), server->base() + "/collect"));
  // Events come from two threads at once, as the game and a test could.
  std::thread other([&] { SendEvents(sender, 1000, 45); });
  SendEvents(sender, 0, 50);
  other.join();
  ASSERT_TRUE(sender.WaitSent(10000));
  EXPECT_EQ(Collected(collected).size(), 95u);
  EXPECT_GE(sender.batchesSent(), 10);
  EXPECT_LE(server->Count("POST /collect"), 95u);
}

TEST(AnalyticsSender, WaitsOnDiskWhileTheCollectorIsDownAndNeverSendsTwice) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  const std::string downUrl = "http://127.0.0.1:" + std::to_string(FreePort()) + "/collect";
  {
    eng::AnalyticsSender down(Settings(dir.path(), downUrl));
    SendEvents(down, 0, 20);
    EXPECT_FALSE(down.WaitSent(300));
    EXPECT_EQ(down.acknowledged(), 0);
    EXPECT_GE(down.batchesFailed(), 1);
  }  // the game quits with 20 events unsent
  {
    // A collector that answers with errors keeps nothing either.
    auto failing = nettest::StartContentServer(
        root.path(), {"--status", "503", "--collector", collected.string()});
    eng::AnalyticsSender refused(Settings(dir.path(), failing->base() + "/collect"));
    EXPECT_FALSE(refused.WaitSent(300));
    EXPECT_EQ(refused.acknowledged(), 0);
  }
  EXPECT_TRUE(Collected(collected).empty());
  auto server = nettest::StartContentServer(root.path(), {"--collector", collected.string()});
  const std::string url = server->base() + "/collect";
  {
    eng::AnalyticsSender up(Settings(dir.path(), url));
    SendEvents(up, 20, 5);
    ASSERT_TRUE(up.WaitSent(10000));
  }
  EXPECT_EQ(Collected(collected).size(), 25u);
  // The acknowledgement was lost (the state file is gone): everything goes again, and the
  // collector keeps each event once.
  fs::remove(dir.path() / "analytics.sent");
  {
    eng::AnalyticsSender again(Settings(dir.path(), url));
    ASSERT_TRUE(again.WaitSent(10000));
  }
  EXPECT_EQ(Collected(collected).size(), 25u);
}
