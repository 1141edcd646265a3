// Analytics batches against the real collector of tools/content-server: every event arrives
// once, events wait on disk while the collector is unreachable (across restarts), a batch
// sent again is dropped by the collector, faulty answers lose and repeat nothing, and what the
// collector will never take is kept in the rejected file. Also run under the thread sanitizer
// (tsan preset).
#include <gtest/gtest.h>

#include <algorithm>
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
  const std::string queued = nettest::ReadAll(dir.path() / "analytics.jsonl");
  {
    eng::AnalyticsSender up(Settings(dir.path(), url));
    SendEvents(up, 20, 5);
    ASSERT_TRUE(up.WaitSent(10000));
  }
  EXPECT_EQ(Collected(collected).size(), 25u);
  // The acknowledgement was lost (the state file is gone, the queue not compacted yet):
  // everything goes again, and the collector keeps each event once.
  nettest::WriteAll(dir.path() / "analytics.jsonl", queued);
  fs::remove(dir.path() / "analytics.sent");
  {
    eng::AnalyticsSender again(Settings(dir.path(), url));
    ASSERT_TRUE(again.WaitSent(10000));
  }
  EXPECT_EQ(Collected(collected).size(), 25u);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Faulty answers before the collector takes the events: each event still arrives once, the
// queue is emptied after, and a redirect is never followed (nothing reaches /moved).
TEST(AnalyticsSender, FaultsBeforeSuccessLoseAndRepeatNothing) {
  struct Case {
    const char* name;
    std::string faults;
    int refusedAttempts;
  };
  const Case cases[] = {
      {"collector missing (404) for a while", "404x6", 20},
      {"redirects", "302x2,301", 20},
      // 5xx count toward the cap, but a batch at the cap is halved, not rejected: these lines
      // arrive; 408 and 429 never count
      {"server errors and overload", "500x3,503,408,429", 2},
      // the cap reached on a 404 after a 5xx halves the batch too
      {"a server error, then the collector missing", "500,404x2", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::TempDir dir, root;
    const fs::path collected = dir.path() / "collected.jsonl";
    auto server = nettest::StartContentServer(
        root.path(), {"--collector", collected.string(), "--collect-faults", c.faults});
    auto settings = Settings(dir.path(), server->base() + "/collect");
    settings.refusedAttempts = c.refusedAttempts;
    settings.maxRetryMs = 40;
    eng::AnalyticsSender sender(settings);
    SendEvents(sender, 0, 35);
    ASSERT_TRUE(sender.WaitSent(20000));
    EXPECT_EQ(Collected(collected).size(), 35u);
    EXPECT_EQ(sender.linesRejected(), 0);
    EXPECT_GE(sender.batchesFailed(), 1);
    EXPECT_EQ(server->Count("/moved"), 0u);
    EXPECT_EQ(fs::file_size(settings.file), 0u);
    EXPECT_GE(sender.compactions(), 1);
  }
}

// A collector that keeps refusing: after the cap the batch moves to the rejected file, whole;
// lines without an id are never sent, and ids the collector names as rejected join them.
TEST(AnalyticsSender, RefusedAndRejectedLinesMoveToTheRejectedFile) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  {
    auto refusing = nettest::StartContentServer(
        root.path(), {"--collector", collected.string(), "--collect-faults", "400x3,200"});
    auto settings = Settings(dir.path(), refusing->base() + "/collect");
    settings.refusedAttempts = 3;
    eng::AnalyticsSender sender(settings);
    SendEvents(sender, 0, 10);  // one batch
    ASSERT_TRUE(sender.WaitSent(10000));
    EXPECT_EQ(sender.linesRejected(), 10);
    // The cap was reached after three answers; the fourth POST was never made.
    EXPECT_EQ(refusing->Count("POST /collect"), 3u);
  }
  auto server = nettest::StartContentServer(root.path(), {"--collector", collected.string()});
  eng::AnalyticsSender sender(Settings(dir.path(), server->base() + "/collect"));
  sender.Send("not json");
  sender.Send(R"({"event":"no id"})");
  sender.Send(R"({"id":"noevent-1","label":"x"})");  // the collector refuses it by id
  SendEvents(sender, 10, 3);
  ASSERT_TRUE(sender.WaitSent(10000));
  EXPECT_EQ(Collected(collected).size(), 3u);
  const auto rejected = Lines(dir.path() / "analytics.rejected.jsonl");
  ASSERT_EQ(rejected.size(), 13u);
  EXPECT_EQ(nlohmann::json::parse(rejected[0])["id"], "run-0");
  EXPECT_EQ(rejected[10], "not json");
  EXPECT_EQ(rejected[12], R"({"id":"noevent-1","label":"x"})");
}

// A store that cannot parse one line answers 500 to every batch holding it: the batch is
// halved at the cap until that line goes alone, then it moves to the rejected file; every
// other line arrives once, and batches go back to full size afterwards.
TEST(AnalyticsSender, BatchTheCollectorCannotParseEndsInTheRejectedFile) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  auto server = nettest::StartContentServer(
      root.path(), {"--collector", collected.string(), "--collect-poison", "unparsable"});
  auto settings = Settings(dir.path(), server->base() + "/collect");
  settings.refusedAttempts = 2;
  settings.maxRetryMs = 40;
  eng::AnalyticsSender sender(settings);
  SendEvents(sender, 0, 17);
  sender.Send(R"({"id":"bad-1","event":"e","label":"unparsable"})");
  SendEvents(sender, 17, 12);
  ASSERT_TRUE(sender.WaitSent(20000));
  const auto ids = Collected(collected);
  EXPECT_EQ(ids.size(), 29u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "bad-1"), 0);
  const auto rejected = Lines(dir.path() / "analytics.rejected.jsonl");
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(rejected[0])["id"], "bad-1");
  EXPECT_EQ(fs::file_size(settings.file), 0u);
  // Without halving back, the next 30 events would take 30 POSTs. A loaded machine may flush
  // while they are still being queued, so a few batches more than the fewest are fine.
  const size_t posts = server->Count("POST /collect");
  SendEvents(sender, 100, 30);
  ASSERT_TRUE(sender.WaitSent(10000));
  EXPECT_LE(server->Count("POST /collect") - posts, 8u);
  EXPECT_EQ(Collected(collected).size(), 59u);
}

// A collector that answers 500 to everything does not get the same batch forever: each line
// reaches the rejected file after its capped tries, and the sender goes quiet.
TEST(AnalyticsSender, ServerErrorsAreCappedPerBatch) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  auto server = nettest::StartContentServer(root.path(),
                                            {"--collector", collected.string(), "--status", "500"});
  auto settings = Settings(dir.path(), server->base() + "/collect");
  settings.refusedAttempts = 2;
  settings.maxRetryMs = 40;
  eng::AnalyticsSender sender(settings);
  SendEvents(sender, 0, 4);  // one batch: halved twice, then each line alone
  ASSERT_TRUE(sender.WaitSent(20000));
  EXPECT_EQ(Lines(dir.path() / "analytics.rejected.jsonl").size(), 4u);
  // Two tries each of 4 lines, of 2, then of each line alone.
  EXPECT_EQ(server->Count("POST /collect"), 12u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(server->Count("POST /collect"), 12u);
  EXPECT_TRUE(Collected(collected).empty());
}

// The count of the batch at the acknowledged offset survives a restart, in the older state
// format too: seven plain refusals and one more moves the batch whole; once a 5xx was among
// them, the batch is halved instead and arrives.
TEST(AnalyticsSender, CountedAnswersSurviveARestart) {
  struct Case {
    const char* name;
    std::string state;
    size_t collected, rejected;
  };
  const Case cases[] = {
      {"seven refusals (older format)", "0 7", 0, 10},
      {"seven answers, one of them a 5xx", "0 7 1", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::TempDir dir, root;
    {
      eng::AnalyticsSender offline(Settings(dir.path(), ""));
      SendEvents(offline, 0, 10);
    }
    nettest::WriteAll(dir.path() / "analytics.sent", c.state);
    const fs::path collected = dir.path() / "collected.jsonl";
    auto server = nettest::StartContentServer(
        root.path(), {"--collector", collected.string(), "--collect-faults", "404"});
    eng::AnalyticsSender sender(Settings(dir.path(), server->base() + "/collect"));
    ASSERT_TRUE(sender.WaitSent(10000));
    EXPECT_EQ(Collected(collected).size(), c.collected);
    EXPECT_EQ(Lines(dir.path() / "analytics.rejected.jsonl").size(), c.rejected);
  }
}

// A batch over the collector's limit is split until it fits; a single event too large for it
// goes to the rejected file and the rest still arrives.
TEST(AnalyticsSender, TooLargeBatchesSplit) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  auto server = nettest::StartContentServer(
      root.path(), {"--collector", collected.string(), "--collect-limit", "3000"});
  auto settings = Settings(dir.path(), server->base() + "/collect");
  settings.batchLines = 64;
  eng::AnalyticsSender sender(settings);
  for (int i = 0; i < 60; ++i) {
    const std::string pad(i == 30 ? 5000 : 100, 'x');
    sender.Send(
        nlohmann::json{{"id", "big-" + std::to_string(i)}, {"event", "e"}, {"pad", pad}}.dump());
  }
  ASSERT_TRUE(sender.WaitSent(20000));
  EXPECT_GE(server->Count("status=413"), 2u);
  EXPECT_EQ(Collected(collected).size(), 59u);
  const auto rejected = Lines(dir.path() / "analytics.rejected.jsonl");
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(rejected[0])["id"], "big-30");
}

// A partial last line (a power cut mid-append) is cut before the next event is appended, so
// no line merges with it; the whole lines before it are sent.
TEST(AnalyticsSender, PartialQueueTailIsCut) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  const auto settingsFile = Settings(dir.path(), "").file;
  nettest::WriteAll(settingsFile, R"({"id":"old-1","event":"e"})"
                                  "\n"
                                  R"({"id":"old-2","event":"e"})"
                                  "\n"
                                  R"({"id":"old-3","ev)");
  auto server = nettest::StartContentServer(root.path(), {"--collector", collected.string()});
  eng::AnalyticsSender sender(Settings(dir.path(), server->base() + "/collect"));
  SendEvents(sender, 0, 2);
  ASSERT_TRUE(sender.WaitSent(10000));
  const auto ids = Collected(collected);
  EXPECT_EQ(ids, (std::vector<std::string>{"old-1", "old-2", "run-0", "run-1"}));
  EXPECT_FALSE(fs::exists(dir.path() / "analytics.rejected.jsonl"));
}

// A backlog on disk goes batch after batch without the flush delay between them, and the
// queue is compacted once the collector has everything.
TEST(AnalyticsSender, BacklogDrainsBackToBackThenCompacts) {
  nettest::TempDir dir, root;
  const fs::path collected = dir.path() / "collected.jsonl";
  {
    eng::AnalyticsSender offline(Settings(dir.path(), ""));
    SendEvents(offline, 0, 400);
  }
  auto server = nettest::StartContentServer(root.path(), {"--collector", collected.string()});
  auto settings = Settings(dir.path(), server->base() + "/collect");
  settings.flushDelayMs = 600000;  // a delay before each of the 40 batches would never end
  eng::AnalyticsSender sender(settings);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sender.unsent() > 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sender.unsent(), 0);
  EXPECT_EQ(Collected(collected).size(), 400u);
  EXPECT_EQ(fs::file_size(settings.file), 0u);
  EXPECT_EQ(sender.compactions(), 1);
  // New events after the compaction start the file again and are sent in their turn.
  SendEvents(sender, 400, 5);
  ASSERT_TRUE(sender.WaitSent(10000));
  EXPECT_EQ(Collected(collected).size(), 405u);
}
