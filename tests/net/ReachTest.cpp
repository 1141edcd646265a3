// Reachability: the terms-document check and the rotating HEAD probes.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "TestServers.h"
#include "engine/io/Log.h"
#include "engine/net/NetReachability.h"
#include "game/net/NetworkChecker.h"
#include "game/net/NetworkTool.h"

using namespace nettest;
using namespace std::chrono_literals;
using vireon::NetworkChecker;
using vireon::NetworkTool;

namespace {

// Callbacks that web_ hands to Post wait in queue_ under mutex_, and Wait runs them on the test's
// own thread. The tests can therefore use plain local variables in their callbacks without
// locking.
class net_reach : public ::testing::Test {
 protected:
  void Post(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(f));
  }
  // Drains the queue until `done` is set.
  void Wait(const bool& done) {
    // The limit turns a callback that never arrives into a failed test instead of a hang.
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (!done && std::chrono::steady_clock::now() < end) {
      std::deque<std::function<void()>> now;
      {
        std::lock_guard lock(mutex_);
        // The batch is swapped out under the lock but run without it, so a callback may call Post
        // again without deadlocking. What it posts runs on the next pass.
        now.swap(queue_);
      }
      for (auto& f : now) f();
      std::this_thread::sleep_for(1ms);
    }
    // A fatal assertion in a helper leaves only the helper; the calling test carries on after
    // Wait.
    ASSERT_TRUE(done);
  }
  bool Logged(const std::string& line) {
    for (auto& l : eng::log::Recent())
      if (l == line) return true;
    return false;
  }

  TempDir dir_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  // Declared last so that it is destroyed first, while the queue and mutex that its callback uses
  // still exist.
  eng::WebRequests web_{[this](std::function<void()> f) { Post(std::move(f)); }};
};

TEST_F(net_reach, TermsDocumentDecidesInternetConnection) {
  // The flag is static, so this holds only while no earlier check in the process has cleared it.
  EXPECT_TRUE(NetworkTool::INTERNET_CONNECTION);  // before any check
  fs::create_directories(dir_.path() / "root" / "protocol");
  auto server = StartContentServer(dir_.path() / "root");
  NetworkTool::Init(server->base() + "/");

  struct Case {
    bool present;
    bool expected;
  };
  // Absent, present, absent: the flag has to change in both directions, not just once.
  for (const Case c : {Case{false, false}, Case{true, true}, Case{false, false}}) {
    const fs::path tos = dir_.path() / "root" / "protocol" / "tos.txt";
    if (c.present)
      WriteAll(tos, "terms\n");
    else
      fs::remove(tos);
    bool done = false;
    auto req = NetworkTool::CheckInternetConnection(web_, [&](bool) { done = true; });
    Wait(done);
    EXPECT_EQ(NetworkTool::INTERNET_CONNECTION, c.expected);
  }
  // Two of the three cases have no file, hence two 404 lines; "range=-" marks a request without a
  // range.
  EXPECT_EQ(server->Count("GET /protocol/tos.txt range=- status=404"), 2u);

  // Here the connection itself fails, so no HTTP status arrives at all.
  NetworkTool::Init("http://127.0.0.1:1");  // nothing listens there
  bool done = false;
  auto req = NetworkTool::CheckInternetConnection(web_, [&](bool) { done = true; });
  Wait(done);
  EXPECT_FALSE(NetworkTool::INTERNET_CONNECTION);
}

TEST_F(net_reach, ProbesRotateOnFailureAndNeverTouchTheFourthSite) {
  fs::create_directories(dir_.path() / "root");
  auto server = StartContentServer(dir_.path() / "root");
  const std::string b = server->base();
  NetworkChecker::Init({b + "/p0", b + "/p1", b + "/p2", b + "/p3"});
  // The index is static and would otherwise carry over from earlier probes.
  NetworkChecker::urlindex = 0;
  auto probe = [&] {
    bool done = false, result = false;
    auto req = NetworkChecker::CheckGoogleConnectivity(web_, [&](bool ok) {
      result = ok;
      done = true;
    });
    Wait(done);
    return result;
  };
  // All sites missing: each failure moves on; after three the rotation is back at the first.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(probe());
  EXPECT_TRUE(Logged("Network failed...."));
  const auto lines = server->Requests();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 8), "HEAD /p0");
  EXPECT_EQ(lines[1].substr(0, 8), "HEAD /p1");
  EXPECT_EQ(lines[2].substr(0, 8), "HEAD /p2");
  EXPECT_EQ(lines[3].substr(0, 8), "HEAD /p0");
  // Now at the second site; make it answer: success does not move the rotation.
  WriteAll(dir_.path() / "root" / "p1", "ok");
  EXPECT_TRUE(probe());
  EXPECT_TRUE(probe());
  EXPECT_TRUE(Logged("Network is ok...."));
  EXPECT_EQ(server->Count("HEAD /p1"), 3u);
  // Four failures raised the index to 4 and the two successes left it there. It is not wrapped
  // when stored: 4 modulo 3 is 1, which matches the probes of /p1.
  EXPECT_EQ(NetworkChecker::urlindex, 4);
  EXPECT_EQ(server->Count("/p3"), 0u);
}

TEST_F(net_reach, PlatformReachabilityIsLogged) {
  struct Case {
    eng::Reachability r;
    bool expected;
    const char* line;
  };
  const Case cases[] = {
      {eng::Reachability::ViaCarrierDataNetwork, true, "当前使用的是移动网络"},
      {eng::Reachability::ViaLocalAreaNetwork, true, "当前使用的是：WiFi"},
      {eng::Reachability::NotReachable, false, "当前没有联网，请您先联网后再进行操作！"},
  };
  for (const auto& c : cases) {
    eng::NetReachability::SetOverride(c.r);
    // Emptied for each case so that a line from an earlier one cannot match.
    eng::log::ClearRecent();
    EXPECT_EQ(NetworkTool::IsNetworkReachability(), c.expected);
    EXPECT_TRUE(Logged(c.line)) << c.line;
  }
  // The override is static, so it is lifted for the tests that follow.
  eng::NetReachability::SetOverride(std::nullopt);
}

}  // namespace
