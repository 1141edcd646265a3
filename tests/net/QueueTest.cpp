// The queued mode: worker threads, the owner thread's Update, callbacks and their limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestServers.h"
#include "engine/io/Log.h"
#include "game/net/DownloadMgr.h"

using namespace nettest;
using namespace std::chrono_literals;
using vireon::DownloadMgr;
using vireon::DownloadUnit;

namespace {

struct Event {
  std::string kind;  // "progress", "complete", "error"
  // For progress events a is the bytes so far and b the total; other kinds leave both at 0.
  int32_t a = 0, b = 0;
  std::string text;
};

class net_queue : public ::testing::Test {
 protected:
  std::shared_ptr<DownloadUnit> Unit(const std::string& path, const std::string& save,
                                     int32_t size = 0) {
    auto u = std::make_shared<DownloadUnit>();
    u->name = save;
    u->downUrl = server_->base() + path;
    u->savePath = (dir_.path() / "out" / save).string();
    u->size = size;
    auto* log = &events_[u.get()];
    u->progressFun = [log](DownloadUnit&, int32_t cur, int32_t all) {
      log->push_back({"progress", cur, all});
    };
    u->completeFun = [log](DownloadUnit&) { log->push_back({"complete"}); };
    u->errorFun = [log](DownloadUnit&, const std::string& m) {
      log->push_back({"error", 0, 0, m});
    };
    return u;
  }
  // Runs frames until `done` or the time limit; returns whether `done` became true.
  // The manager's clock (ms) moves by step_ each frame, so paced retries come in test time.
  template <class F>
  bool Frames(F done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      clock_ += step_;
      mgr_.Update();
      maxRunning_ = std::max(maxRunning_, mgr_.runningCount());
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  TempDir dir_;
  std::unique_ptr<TestServer> server_;
  std::map<DownloadUnit*, std::vector<Event>> events_;
  std::atomic<bool> online_{true};
  size_t maxRunning_ = 0;
  std::atomic<int64_t> clock_{0};
  int64_t step_ = 1000;
  // Declared last: destroyed first, so workers end before the server and folders go.
  DownloadMgr mgr_{[this] { return online_.load(); }, [this] { return clock_.load(); }};
};

TEST_F(net_queue, TwentyWorkersAtMostOneFinalProgressThenOneCompletionEach) {
  WriteRandomFile(dir_.path() / "root" / "f.bin", 64 * 1024, 3);
  WriteRandomFile(dir_.path() / "root" / "dropped.bin", 1024, 4);
  // Slow enough that all workers are busy at once and progress shows mid-transfer.
  server_ = StartContentServer(dir_.path() / "root", {"--rate", "400000"});
  std::vector<std::shared_ptr<DownloadUnit>> units;
  // 24 units against a limit of 20 leaves four waiting. Odd ones state their size up front and
  // even ones pass 0, yet both must end on the same final progress of 65536.
  for (int i = 0; i < 24; ++i) {
    units.push_back(Unit("/f.bin", "f" + std::to_string(i), i % 2 ? 64 * 1024 : 0));
    mgr_.DownloadAsync(units.back());
    maxRunning_ = std::max(maxRunning_, mgr_.runningCount());
  }
  // Queued behind the 24 others and deleted before any frame runs, so it should never reach the
  // server.
  auto dropped = Unit("/dropped.bin", "dropped");
  mgr_.DownloadAsync(dropped);
  mgr_.DeleteDownload(dropped);

  ASSERT_TRUE(Frames([&] {
    for (auto& u : units)
      if (events_[u.get()].empty() || events_[u.get()].back().kind != "complete") return false;
    return true;
  }));
  // A condition that is never true makes this run frames for the full 50 ms; the false result is
  // expected and ignored.
  Frames([] { return false; }, 50ms);  // nothing more may arrive

  EXPECT_EQ(maxRunning_, 20u);
  for (auto& u : units) {
    const auto& ev = events_[u.get()];
    ASSERT_GE(ev.size(), 2u);
    // The entry just before the completion must be the full-size progress.
    const auto& last = ev[ev.size() - 2];
    EXPECT_EQ(last.kind, "progress");
    EXPECT_EQ(last.a, 64 * 1024);
    EXPECT_EQ(last.b, 64 * 1024);
    EXPECT_EQ(ev.back().kind, "complete");
    // Written as i + 2 < size to leave out the last two events without an unsigned subtraction.
    for (size_t i = 0; i + 2 < ev.size(); ++i) {
      EXPECT_EQ(ev[i].kind, "progress");
      EXPECT_LT(ev[i].a, ev[i].b);  // (size, size) only once, just before completion
    }
  }
  EXPECT_TRUE(events_[dropped.get()].empty());
  EXPECT_EQ(server_->Count("/dropped.bin"), 0u);
  size_t midway = 0;
  // Can't wrap below zero: each list was shown above to hold at least two events. What remains is
  // the progress reported mid-transfer.
  for (auto& u : units) midway += events_[u.get()].size() - 2;
  EXPECT_GT(midway, 0u);
}

TEST_F(net_queue, ErrorsReportedAtAttemptsThreeTenAndHundredOnly) {
  fs::create_directories(dir_.path() / "root");
  server_ = StartContentServer(dir_.path() / "root");
  auto unit = Unit("/missing.bin", "missing");
  std::vector<size_t> attemptsAtReport;
  std::vector<int64_t> timeAtReport;
  unit->errorFun = [&](DownloadUnit&, const std::string& m) {
    EXPECT_EQ(m, "Request File Length Error HTTP 404");
    attemptsAtReport.push_back(server_->Count("GET /missing.bin"));
    timeAtReport.push_back(clock_.load());
  };
  step_ = 5000;
  mgr_.DownloadAsync(unit);
  ASSERT_TRUE(Frames([&] { return server_->Count("GET /missing.bin") >= 112; }, 120s));
  Frames([] { return false; }, 20ms);
  // The attempts of the rule, then once a minute rather than never again.
  ASSERT_GE(attemptsAtReport.size(), 4u);
  EXPECT_EQ(std::vector<size_t>(attemptsAtReport.begin(), attemptsAtReport.begin() + 3),
            (std::vector<size_t>{3, 10, 100}));
  for (size_t i = 3; i < timeAtReport.size(); ++i)
    EXPECT_GE(timeAtReport[i] - timeAtReport[i - 1], DownloadMgr::kLateReportMs);
}

TEST(net_queue_delay, DoublesFromOneSecondToAMinuteWithJitterInTheUpperHalf) {
  struct Case {
    int attempt;
    double random;
    int64_t ms;
  };
  const Case cases[] = {{1, 0.0, 500},     {1, 1.0, 1000},  {2, 0.0, 1000},  {2, 0.5, 1500},
                        {3, 1.0, 4000},    {6, 1.0, 32000}, {7, 0.0, 30000}, {7, 1.0, 60000},
                        {100, 1.0, 60000}, {0, 1.0, 1000}};
  for (const Case& c : cases)
    EXPECT_EQ(DownloadMgr::RetryDelayMs(c.attempt, c.random), c.ms)
        << "attempt " << c.attempt << " random " << c.random;
}

// A failing job waits its delay: with the clock held, no second request however many frames
// run; once the clock passes the delay, exactly one more.
TEST_F(net_queue, FailedAttemptWaitsItsDelay) {
  fs::create_directories(dir_.path() / "root");
  server_ = StartContentServer(dir_.path() / "root");
  step_ = 0;
  mgr_.DownloadAsync(Unit("/missing.bin", "missing"));
  ASSERT_TRUE(server_->WaitFor("GET /missing.bin", 1));
  for (const int64_t delay : {1000, 2000, 4000}) {
    Frames([] { return false; }, 300ms);
    const size_t before = server_->Count("GET /missing.bin");
    clock_ += delay;  // the longest wait after this attempt
    ASSERT_TRUE(Frames([&] { return server_->Count("GET /missing.bin") > before; }, 10s));
    Frames([] { return false; }, 100ms);
    EXPECT_EQ(server_->Count("GET /missing.bin"), before + 1);
  }
}

// The same unit queued again while its job is under way is still one job: one writer of its
// temporary file, one completion.
TEST_F(net_queue, SameUnitQueuedTwiceIsOneJob) {
  WriteRandomFile(dir_.path() / "root" / "f.bin", 64 * 1024, 8);
  server_ = StartContentServer(dir_.path() / "root", {"--rate", "200000"});
  auto unit = Unit("/f.bin", "twice", 64 * 1024);
  mgr_.DownloadAsync(unit);
  mgr_.DownloadAsync(unit);
  ASSERT_TRUE(Frames([&] {
    return !events_[unit.get()].empty() && events_[unit.get()].back().kind == "complete";
  }));
  mgr_.DownloadAsync(unit);  // delivered units are marked: dropped
  Frames([] { return false; }, 100ms);
  EXPECT_EQ(server_->Count("GET /f.bin"), 1u);
  size_t completions = 0;
  for (auto& e : events_[unit.get()]) completions += e.kind == "complete";
  EXPECT_EQ(completions, 1u);
  EXPECT_EQ(ReadAll(unit->savePath), ReadAll(dir_.path() / "root" / "f.bin"));
}

// A file of no bytes is a file: it completes once, instead of a request every frame.
TEST_F(net_queue, ZeroLengthFileCompletesOnce) {
  fs::create_directories(dir_.path() / "root");
  WriteAll(dir_.path() / "root" / "empty.bin", "");
  server_ = StartContentServer(dir_.path() / "root");
  auto unit = Unit("/empty.bin", "empty");
  mgr_.DownloadAsync(unit);
  ASSERT_TRUE(Frames([&] {
    return !events_[unit.get()].empty() && events_[unit.get()].back().kind == "complete";
  }));
  Frames([] { return false; }, 100ms);
  EXPECT_TRUE(fs::exists(unit->savePath));
  EXPECT_EQ(fs::file_size(unit->savePath), 0u);
  EXPECT_LE(server_->Count("GET /empty.bin"), 2u);  // the size request and the transfer
}

TEST_F(net_queue, UpkeepHoldsJobsWhileNetworkIsDown) {
  fs::create_directories(dir_.path() / "root");
  server_ = StartContentServer(dir_.path() / "root");
  // Set before the download is queued, so the network is down from the first attempt on.
  online_ = false;
  mgr_.DownloadAsync(Unit("/missing.bin", "missing"));  // this first worker is not held back
  ASSERT_TRUE(server_->WaitFor("GET /missing.bin", 1));
  ASSERT_TRUE(Frames([&] { return mgr_.runningCount() == 0; }));
  Frames([] { return false; }, 100ms);
  EXPECT_EQ(server_->Count("GET /missing.bin"), 1u);
  // The failed unit went back to the ready list instead of being dropped, and 100 ms of frames did
  // not start it.
  EXPECT_EQ(mgr_.readyCount(), 1u);
  online_ = true;
  EXPECT_TRUE(Frames([&] { return server_->Count("GET /missing.bin") >= 3; }));
}

TEST_F(net_queue, UnitMarkedAfterCompletionGetsNoCallbacks) {
  WriteRandomFile(dir_.path() / "root" / "f.bin", 4096, 5);
  server_ = StartContentServer(dir_.path() / "root");
  auto unit = Unit("/f.bin", "f");
  mgr_.DownloadAsync(unit);
  const auto end = std::chrono::steady_clock::now() + 10s;
  // Waits without calling Update, so the finished unit stays undelivered until it has been marked.
  while (!DownloadMgr::checkFileExists(unit->savePath) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(200ms);  // the worker hands the unit over right after the rename
  mgr_.DeleteDownload(unit);
  Frames([] { return false; }, 50ms);
  EXPECT_TRUE(events_[unit.get()].empty());
}

// A caller may mark units deleted from its own thread while workers read the mark (a data
// race on a plain bool, which TSan reports): none of them is delivered afterwards.
TEST_F(net_queue, UnitsMarkedFromAnotherThreadWhileRunningGetNoCallbacks) {
  WriteRandomFile(dir_.path() / "root" / "f.bin", 32 * 1024, 6);
  server_ = StartContentServer(dir_.path() / "root", {"--rate", "400000"});
  std::vector<std::shared_ptr<DownloadUnit>> units;
  for (int i = 0; i < 8; ++i) {
    units.push_back(Unit("/f.bin", "m" + std::to_string(i)));
    mgr_.DownloadAsync(units.back());
  }
  // No frame runs before the join, so even a transfer that ended before its mark has not been
  // delivered yet.
  std::thread caller([&] {
    std::this_thread::sleep_for(20ms);
    for (auto& u : units) u->isDelete = true;
  });
  caller.join();
  // Both counts must reach zero: a unit still running or waiting could otherwise call back after
  // the check.
  ASSERT_TRUE(Frames([&] { return mgr_.runningCount() == 0 && mgr_.readyCount() == 0; }));
  for (auto& u : units) EXPECT_TRUE(events_[u.get()].empty()) << u->name;
}

TEST_F(net_queue, ThrowingCompletionHandlerIsLoggedAndDeliveryGoesOn) {
  WriteRandomFile(dir_.path() / "root" / "f.bin", 4096, 6);
  server_ = StartContentServer(dir_.path() / "root");
  auto a = Unit("/f.bin", "a");
  auto b = Unit("/f.bin", "b");
  // Replaces the logging handler, so this unit's completion shows up only in the log.
  a->completeFun = [](DownloadUnit&) { throw std::runtime_error("boom"); };
  mgr_.DownloadAsync(a);
  mgr_.DownloadAsync(b);
  ASSERT_TRUE(Frames(
      [&] { return !events_[b.get()].empty() && events_[b.get()].back().kind == "complete"; }));
  // Unit b may be delivered before a, so this keeps running frames until the message is logged,
  // for at most 2 s.
  Frames(
      [&] {
        for (auto& l : eng::log::Recent())
          if (l.find("UpdateComplete boom") != std::string::npos) return true;
        return false;
      },
      2s);
  bool logged = false;
  // The log is searched again because the result of the wait above is not used.
  for (auto& l : eng::log::Recent()) logged |= l.find("UpdateComplete boom") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
