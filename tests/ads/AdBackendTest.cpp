// The desktop ad backends against the real content server: loads are HTTP fetches on the
// backend's thread, showings go to a presenter, and every event arrives from a thread of the
// backend, never inline. Also run under the thread sanitizer (tsan preset).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "TestServers.h"
#include "engine/platform/AdPresenter.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/platform/DesktopPrimaryAdNetwork.h"
#include "engine/platform/DesktopVideoAdNetwork.h"
#include "engine/platform/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the game's overlay: keeps the showing for the test to end.
struct TestPresenter : eng::AdPresenter {
  std::shared_ptr<eng::AdShowing> showing;
  // Starts at -1 so that a banner never set can be told from one hidden with height 0.
  int bannerPx = -1;
  // Calls Opened() straight away and returns true, so accepting a showing and opening it are one
  // step. The test ends it later by calling Closed() on the kept pointer.
  bool Present(std::shared_ptr<eng::AdShowing> s) override {
    showing = std::move(s);
    showing->Opened();
    return true;
  }
  void SetBanner(int heightPx, const eng::AdCreative*, std::function<void()>) override {
    bannerPx = heightPx;
  }
};

// Runs the main-thread queue until `done` or 10 s.
bool Pump(const std::function<bool()>& done) {
  // `done` is tested before the deadline and before the first Drain, so a condition that already
  // holds returns at once without running queued work. The predicate runs on the calling thread,
  // and plain fields such as bannerPx are read in it without a lock, so whatever sets them has to
  // run on this thread too.
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    eng::MainThreadQueue::Shared().Drain();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

eng::DesktopAdSettings Settings(const std::string& base) {
  eng::DesktopAdSettings s;
  // The server counts this fetch under "/Promotion/ads/...", so the base has to end in the slash
  // after Promotion.
  s.hostBase = base + "/Promotion/";
  s.loadDelayMs = 20;
  s.seed = 7;
  return s;
}

class AdBackend : public ::testing::Test {
 protected:
  // The queue, the ad controls and the current presenter are process-wide, so each test sets them
  // up anew. Without the Reset, a fill switched off by one test would still be off in the next.
  void SetUp() override {
    eng::MainThreadQueue::Shared().SetMainThread();
    eng::DesktopAdControls::Shared().Reset();
    eng::AdPresenter::SetCurrent(&presenter);
  }
  // The presenter is a member of the fixture and dies with it, so the global pointer is cleared
  // first. Networks are locals of the test bodies and are already gone by now.
  void TearDown() override { eng::AdPresenter::SetCurrent(nullptr); }
  TestPresenter presenter;
};

TEST_F(AdBackend, RewardedLoadShowRewardAndCloseComeFromTheBackendThread) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  eng::DesktopPrimaryAdNetwork net(Settings(server->base()));
  const auto main = std::this_thread::get_id();
  // 0 means no ad yet. The callback writes id last, so once Pump sees it non-zero, loadedOnMain
  // has its final value.
  std::atomic<eng::AdId> id{0};
  // Starts at the failing value, so the check below passes only if the callback really ran on
  // another thread.
  std::atomic<bool> loadedOnMain{true};
  net.Load(eng::AdFormat::Rewarded, "unit", [&](eng::AdId got, const std::string& error) {
    loadedOnMain = std::this_thread::get_id() == main;
    EXPECT_TRUE(error.empty()) << error;
    id = got;
  });
  ASSERT_TRUE(Pump([&] { return id != 0; }));
  EXPECT_FALSE(loadedOnMain);
  EXPECT_EQ(server->Count("/Promotion/ads/rewarded_tilegarden.gif"), 1u);
  ASSERT_TRUE(net.CanShow(id));

  // The first pass shows the ad loaded above. An ad can be shown once, so the second pass loads
  // another, and id goes back to 0 beforehand or Pump would return at once with the used one.
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    if (!watched) {
      id = 0;
      net.Load(eng::AdFormat::Rewarded, "unit",
               [&](eng::AdId got, const std::string&) { id = got; });
      ASSERT_TRUE(Pump([&] { return id != 0; }));
    }
    std::vector<std::string> events;  // filled on the backend's thread, read after Pump
    std::mutex m;
    // offMain can only be cleared, so a single event on the main thread is enough to fail the
    // test.
    std::atomic<bool> closed{false}, offMain{true};
    eng::AdShowEvents ev;
    auto note = [&](std::string e) {
      if (std::this_thread::get_id() == main) offMain = false;
      std::lock_guard lock(m);
      events.push_back(std::move(e));
    };
    ev.onOpened = [&] { note("opened"); };
    ev.onReward = [&](int, const std::string&) { note("reward"); };
    // `closed` is set after the event is recorded, so the list is complete when Pump returns. The
    // handlers refer to locals of this pass while `net` outlives them, so the pass must not end
    // before its last event.
    ev.onClosed = [&](bool completed) {
      note(completed ? "closed watched" : "closed early");
      closed = true;
    };
    net.Show(id, ev);
    // Checked without pumping: Show has to reach the presenter before it returns.
    ASSERT_TRUE(presenter.showing);
    EXPECT_FALSE(net.CanShow(id));  // shown once
    // The flag decides the reward: true gives opened, reward, closed watched; false gives opened,
    // closed early, with no reward in between.
    presenter.showing->Closed(watched);
    presenter.showing.reset();
    ASSERT_TRUE(Pump([&] { return closed.load(); }));
    EXPECT_TRUE(offMain);
    std::lock_guard lock(m);
    const std::vector<std::string> want =
        watched ? std::vector<std::string>{"opened", "reward", "closed watched"}
                : std::vector<std::string>{"opened", "closed early"};
    EXPECT_EQ(events, want);
  }
}

TEST_F(AdBackend, LoadFailures) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  struct Case {
    std::string name;
    std::string base;
    std::function<void()> setup;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"host unreachable", "http://127.0.0.1:9", [] {}, "ad manifest"},
      {"no fill", server->base(),
       [] { eng::DesktopAdControls::Shared().SetFill("primary", "interstitial", false); },
       "No fill."},
      {"forced network error", server->base(),
       [] { eng::DesktopAdControls::Shared().FailNextLoad("primary", "interstitial"); },
       "network error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case armed before this one arms its own; otherwise "no fill" would
    // still hold during the forced network error.
    eng::DesktopAdControls::Shared().Reset();
    c.setup();
    eng::DesktopPrimaryAdNetwork net(Settings(c.base));
    std::atomic<bool> done{false};
    std::string error;
    std::mutex m;
    net.Load(eng::AdFormat::Interstitial, "unit", [&](eng::AdId id, const std::string& e) {
      EXPECT_EQ(id, 0);
      // `done` is set with the lock held, so the test may wake before the callback has finished.
      // Taking the same lock after Pump waits for the callback to let go before `error` is read
      // and the locals go away.
      std::lock_guard lock(m);
      error = e;
      done = true;
    });
    ASSERT_TRUE(Pump([&] { return done.load(); }));
    std::lock_guard lock(m);
    // A substring is enough, since the message may carry more detail than the part named in the
    // case.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(AdBackend, BannerIsAStripWithTheHeightItReports) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  eng::DesktopPrimaryAdNetwork net(Settings(server->base()));
  net.CreateBanner("unit", 720);
  std::atomic<bool> loaded{false};
  net.LoadBanner(
      true,
      [&](const std::string& e) {
        EXPECT_TRUE(e.empty()) << e;
        loaded = true;
      },
      [] {});
  // The load callback and the presenter call are separate events, so both are awaited and no order
  // between them is assumed. The test for > 0 rules out both the initial -1 and a hidden banner's
  // 0.
  ASSERT_TRUE(Pump([&] { return loaded && presenter.bannerPx > 0; }));
  EXPECT_EQ(presenter.bannerPx, net.BannerHeightPx());
  // Hiding and showing again reach the presenter within the call, without a Pump, and the strip
  // returns at the same height without another LoadBanner.
  net.HideBanner();
  EXPECT_EQ(presenter.bannerPx, 0);
  net.ShowBanner();
  EXPECT_EQ(presenter.bannerPx, net.BannerHeightPx());
}

TEST_F(AdBackend, VideoNetworkShowsAVideoStillLoadingWhenItArrives) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  eng::DesktopVideoAdNetwork net(Settings(server->base()), {{"rv", eng::AdFormat::Rewarded}});
  std::atomic<int> loaded{0}, completes{0};
  // Starts true so that the false expected below must come from the callback, which stores it
  // before it raises the count Pump waits for.
  std::atomic<bool> completed{true};
  eng::VideoAdListener l;
  l.onLoaded = [&](const std::string&) { ++loaded; };
  l.onShowComplete = [&](const std::string&, bool c) {
    completed = c;
    ++completes;
  };
  net.Initialize("game", false, l);
  net.Load("rv");
  net.Show("rv");  // still loading: shown once it is there
  ASSERT_TRUE(Pump([&] { return presenter.showing != nullptr; }));
  EXPECT_EQ(presenter.showing->format, eng::AdFormat::Rewarded);
  presenter.showing->Closed(false);  // skipped
  presenter.showing.reset();
  ASSERT_TRUE(Pump([&] { return completes.load() == 1; }));
  EXPECT_FALSE(completed);
  // Load and the early Show together led to one load, not two.
  EXPECT_EQ(loaded, 1);
}

}  // namespace

// Errors of the manifest and of the creative are load failures, and the network loads again
// at the next request: one wrongly typed field, then a creative that is no picture, then one
// whose header claims 16000 x 16000 (refused before decoding), then a real picture, which
// arrives decoded.
TEST_F(AdBackend, ManifestAndCreativeErrorsFailTheLoadAndTheNextLoadTriesAgain) {
  nettest::TempDir root;
  const auto ads = root.path() / "Promotion" / "ads";
  std::filesystem::create_directories(ads);
  // `length` is pasted in as raw JSON: 15 becomes a number, while "15" with its quotes becomes a
  // string, which is the wrongly typed field.
  auto manifest = [&](const std::string& length) {
    nettest::WriteAll(ads / "manifest.json",
                      R"({"creatives": [{"network": "primary", "format": "interstitial", )"
                      R"("kind": "picture", "file": "ads/c.png", "length": )" +
                          length + "}]}");
  };
  std::string huge = "\x89PNG\r\n\x1a\n";
  // The explicit size keeps the embedded zero bytes, where a plain literal would stop at the
  // first. The 21 bytes are 4 of chunk length, 4 of IHDR and 13 of data; width and height are both
  // 0x3e80 = 16000.
  huge += std::string("\0\0\0\x0dIHDR\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0", 21);
  huge += std::string(746, '\0');
  // The first step serves this good picture too, so its failure can come only from the manifest.
  const std::string real =
      nettest::ReadAll(VIREON_BINARY_DIR "/server/Promotion/ads/interstitial_orbithop.png");
  struct Step {
    const char* name;
    std::string length, creative, error;  // error empty: the load succeeds
  };
  const Step steps[] = {
      {"a length given as text", R"("15")", real, R"("length" is not a number)"},
      {"a creative that is not a picture", "15", "<html>moved</html>", "not a PNG, GIF or JPEG"},
      {"a picture header over the limit", "15", huge, "over 4096x4096"},
      {"a real picture", "15", real, ""},
  };
  auto server = nettest::StartContentServer(root.path());
  // One network serves all the steps, while the manifest and c.png are rewritten under the same
  // names. A manifest or picture kept from an earlier step would make the next one fail.
  eng::DesktopPrimaryAdNetwork net(Settings(server->base()));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    manifest(s.length);
    nettest::WriteAll(ads / "c.png", s.creative);
    std::atomic<bool> done{false};
    std::atomic<eng::AdId> id{0};
    std::string error;
    std::mutex m;
    net.Load(eng::AdFormat::Interstitial, "unit", [&](eng::AdId got, const std::string& e) {
      std::lock_guard lock(m);
      error = e;
      id = got;
      done = true;
    });
    ASSERT_TRUE(Pump([&] { return done.load(); }));
    std::lock_guard lock(m);
    if (!s.error.empty()) {
      EXPECT_EQ(id, 0);
      EXPECT_NE(error.find(s.error), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(id, 0) << error;
    // The handlers do nothing and capture nothing, because this step does not wait for the close:
    // an event arriving late finds no dead locals to touch.
    eng::AdShowEvents ev;
    ev.onOpened = [] {};
    ev.onFailedToOpen = [](const std::string&) {};
    ev.onReward = [](int, const std::string&) {};
    ev.onClosed = [](bool) {};
    net.Show(id, ev);
    ASSERT_TRUE(presenter.showing);
    ASSERT_TRUE(presenter.showing->creative.frames);
    // A still picture arrives as a list of exactly one frame, and its width above 0 shows that it
    // has been decoded.
    ASSERT_EQ(presenter.showing->creative.frames->size(), 1u);
    EXPECT_GT(presenter.showing->creative.frames->front().width, 0);
    presenter.showing->Closed(true);
    presenter.showing.reset();
  }
}
