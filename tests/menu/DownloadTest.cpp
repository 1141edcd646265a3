// Level downloads from inside the game: resuming, refusals, a level finishing out of focus, a
// broken package, and a game killed mid-download, against the content server and once nginx.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MenuRun.h"
#include "TestServers.h"

using namespace menutest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path kSpring = fs::path(VIREON_SERVER_DIR) / "Vireon2/1.0.3/spring";

// A returning player with Spring unlocked, in focus.
json SpringPlayer() {
  return Returning({{"UnlockLevel", {0, 1}}, {"CurrentLevel", 1}});
}

void WritePart(const fs::path& to, size_t bytes) {
  const std::string all = nettest::ReadAll(kSpring);
  fs::create_directories(to.parent_path());
  nettest::WriteAll(to, all.substr(0, bytes));
}

const char* kLoad = "click UIManager/MainPanel/MainNode/loadBtn\n";

}  // namespace

// 40 % on the device: the request asks from there and the percentage goes on from 40 %.
TEST(LevelDownload, ResumesFromTheTemporaryFile) {
  const size_t size = fs::file_size(kSpring);
  const size_t part = size * 40 / 100;
  auto server = nettest::StartContentServer(VIREON_SERVER_DIR, {"--rate", "400000"});
  Game g = MakeGame("resume", SpringPlayer(), server->base());
  WritePart(g.dir + "/SaveData/spring.temp", part);
  auto run = RunDriver(BootToMenu() + kLoad + "sleep 150\nframes 2\ndump menu\n" +
                           "await download spring 30\nframes 2\ndump menu\ndump analytics\n",
                       g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(server->Count("range=bytes=" + std::to_string(part) + "-"), 1u);
  auto menus = Dumps(run, "panel");
  ASSERT_GE(menus.size(), 2u);
  const std::string shown = menus[menus.size() - 2]["panel"]["loadText"].get<std::string>();
  const int percent = std::stoi(shown);
  EXPECT_GE(percent, 40) << shown;
  EXPECT_LT(percent, 100) << shown;
  EXPECT_TRUE(menus.back()["panel"]["start"].get<bool>());
  EXPECT_EQ(nettest::ReadAll(g.dir + "/SaveData/spring"), nettest::ReadAll(kSpring));
  EXPECT_FALSE(fs::exists(g.dir + "/SaveData/spring.temp"));
  EXPECT_NE(run.lines.back().find("download_level_complete"), std::string::npos);
}

// Refusals never make a content file; the download button comes back idle.
TEST(LevelDownload, RefusalsLeaveNoContentFile) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    size_t tempBytes;     // SIZE_MAX: the whole file
    std::string request;  // the level request the server sees ("" for none)
    std::string event;    // the analytics event, or the tip when nothing was asked
  };
  const std::vector<Case> cases = {
      {"a connection cut short",
       {"--drop-after", "100000"},
       0,
       "/spring range=bytes=0-",
       "download_level_networkError"},
      // The terms document answers 404 too: the game counts itself offline and asks nothing.
      {"no network at the click", {"--status", "404"}, 0, "", "Please check the network!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = nettest::StartContentServer(VIREON_SERVER_DIR, c.flags);
    Game g = MakeGame("refuse" + std::to_string(&c - cases.data()), SpringPlayer(), server->base());
    if (c.tempBytes) WritePart(g.dir + "/SaveData/spring.temp", c.tempBytes);
    // The internet check runs on a worker thread: give it wall time to answer before the click
    // (headless frames take microseconds).
    auto run = RunDriver(BootToMenu() + "sleep 300\nframes 5\n" + kLoad +
                             "frames 1\ndump menu\nawait download spring 20\n" +
                             "frames 2\ndump menu\ndump analytics\n",
                         g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    if (c.request.empty())
      EXPECT_EQ(server->Count("/spring"), 0u);
    else
      EXPECT_EQ(server->Count(c.request), 1u);
    EXPECT_FALSE(fs::exists(g.dir + "/SaveData/spring"));
    auto menus = Dumps(run, "panel");
    ASSERT_GE(menus.size(), 2u);
    auto m = menus.back()["panel"];
    EXPECT_TRUE(m["loadBtn"].get<bool>());
    EXPECT_TRUE(m["loadIcon"].get<bool>());
    EXPECT_FALSE(m["start"].get<bool>());
    if (c.request.empty())
      EXPECT_EQ(menus[menus.size() - 2]["tip"], c.event);
    else
      EXPECT_NE(run.lines.back().find(c.event), std::string::npos) << run.lines.back();
    if (c.tempBytes) EXPECT_EQ(fs::file_size(g.dir + "/SaveData/spring.temp"), c.tempBytes);
  }
}

// Spring finishes while Love Story is in focus: Love Story's controls stay, Spring's file is
// in place and shows Start when it comes back into focus.
TEST(LevelDownload, FinishesWhileAnotherLevelIsInFocus) {
  auto server = nettest::StartContentServer(VIREON_SERVER_DIR, {"--rate", "2000000"});
  Game g = MakeGame("focus", SpringPlayer(), server->base());
  auto run = RunDriver(
      BootToMenu() + kLoad + "frames 2\nclick UIManager/MainPanel/MainNode/NextBtn\n" +
          "await download spring 30\nframes 2\ndump menu\n" +
          "click UIManager/MainPanel/MainNode/LastBtn\nframes 2\ndump menu\n" + "dump analytics\n",
      g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto menus = Dumps(run, "panel");
  ASSERT_GE(menus.size(), 2u);
  const json other = menus[menus.size() - 2];
  EXPECT_EQ(other["curLevelID"], 2);
  EXPECT_EQ(other["panel"]["startText"], "Unlock");
  EXPECT_TRUE(other["panel"]["lock"].get<bool>());
  const json spring = menus.back();
  EXPECT_EQ(spring["curLevelID"], 1);
  EXPECT_TRUE(spring["panel"]["start"].get<bool>());
  EXPECT_FALSE(spring["panel"]["loadBtn"].get<bool>());
  EXPECT_EQ(nettest::ReadAll(g.dir + "/SaveData/spring"), nettest::ReadAll(kSpring));
  EXPECT_NE(run.lines.back().find("download_level_complete"), std::string::npos);
}

// A content file that does not open (or has the wrong size) is moved aside and the level shows
// its download button again, rather than counting as available.
TEST(LevelDownload, BrokenPackageIsMovedAside) {
  Game g = MakeGame("broken", SpringPlayer(), "http://127.0.0.1:1");
  WritePart(g.dir + "/SaveData/spring", 5000);
  auto run = RunDriver(BootToMenu() + "dump menu\n", g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto m = Dumps(run, "panel").back()["panel"];
  EXPECT_TRUE(m["loadBtn"].get<bool>());
  EXPECT_FALSE(m["start"].get<bool>());
  EXPECT_FALSE(fs::exists(g.dir + "/SaveData/spring"));
  EXPECT_TRUE(fs::exists(g.dir + "/SaveData/spring.bad"));
  EXPECT_NE(run.errors.find("moved aside"), std::string::npos) << run.errors;
}

// The game killed mid-download and started again: the download resumes with a range request
// and the file ends byte-identical to the server's. Once against nginx.
TEST(LevelDownload, KilledMidDownloadResumes) {
  nettest::TempDir work;
  for (const bool useNginx : {false, true}) {
    SCOPED_TRACE(useNginx ? "nginx" : "content server");
    std::unique_ptr<nettest::TestServer> server =
        useNginx ? nettest::StartNginx(VIREON_SERVER_DIR, work.path() / "nginx", 300000)
                 : nettest::StartContentServer(VIREON_SERVER_DIR, {"--rate", "300000"});
    if (!server) {
      ADD_FAILURE() << "nginx is not installed (scripts/packages.txt lists nginx-light)";
      continue;
    }
    Game g = MakeGame(useNginx ? "kill-nginx" : "kill", SpringPlayer(), server->base());
    const fs::path script =
        fs::path(g.dir).parent_path() / (fs::path(g.dir).filename().string() + ".first");
    std::ofstream(script) << BootToMenu() << kLoad << "await download spring 120\n";
    std::vector<std::string> args = {std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon",
                                     "--headless",
                                     "--data-dir",
                                     g.dir,
                                     "--script",
                                     script.string()};
    const fs::path seed = fs::path(g.dir).parent_path() /
                          ("menu-" + std::string(useNginx ? "kill-nginx" : "kill") + ".seed.json");
    const fs::path config =
        fs::path(g.dir).parent_path() /
        ("menu-" + std::string(useNginx ? "kill-nginx" : "kill") + ".config.json");
    args.insert(args.end(), {"--seed-prefs", seed.string(), "--config", config.string()});
    const pid_t pid = nettest::Spawn(args, fs::path(g.dir).parent_path() / "kill.out");
    const fs::path temp = g.dir + "/SaveData/spring.temp";
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < giveUp &&
           !(fs::exists(temp) && fs::file_size(temp) > 200000))
      std::this_thread::sleep_for(20ms);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(fs::exists(temp));
    const size_t held = fs::file_size(temp);
    ASSERT_LT(held, fs::file_size(kSpring));
    ASSERT_FALSE(fs::exists(g.dir + "/SaveData/spring"));

    auto run = RunDriver(BootToMenu() + kLoad + "await download spring 60\nframes 2\ndump menu\n",
                         g.dir, "--config '" + config.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(server->WaitFor("range=bytes=" + std::to_string(held) + "-", 1));
    EXPECT_EQ(nettest::ReadAll(g.dir + "/SaveData/spring"), nettest::ReadAll(kSpring));
    EXPECT_TRUE(Dumps(run, "panel").back()["panel"]["start"].get<bool>());
  }
}

namespace {

enum class Serve { Content, DeclaresMore, EndlessChunked, CutWithoutLength, Empty };

// Everything as the content server has it, except the level body of `serve`.
void Misbehave(Serve serve, const nettest::RawServer::Request& r, int fd) {
  using nettest::RawServer;
  const std::string all = serve == Serve::Content ? "" : nettest::ReadAll(kSpring);
  if (serve == Serve::Content || r.path != "/Vireon2/1.0.3/spring") {
    RawServer::ServeFile(VIREON_SERVER_DIR, r, fd);
  } else if (serve == Serve::DeclaresMore) {
    RawServer::Answer(fd, 200, all + std::string(1000, 'x'));
  } else if (serve == Serve::EndlessChunked) {
    RawServer::Answer(fd, 200, "", -1, "Transfer-Encoding: chunked\r\n");
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'c') + "\r\n";
    while (RawServer::Send(fd, chunk)) {
    }
  } else if (serve == Serve::CutWithoutLength) {
    RawServer::Answer(fd, 200, all.substr(0, all.size() / 2), -1);
  } else {
    RawServer::Answer(fd, 200, "");
  }
}

}  // namespace

// What is on the device and what the server answers; every case ends with the level's own file
// or none, and with the event that says which.
TEST(LevelDownload, EachCaseEndsWithTheRightFileOrNone) {
  const std::string spring = nettest::ReadAll(kSpring);
  const size_t size = spring.size();
  struct Case {
    std::string name;
    std::string temp;     // the ".temp" before the start ("" none)
    std::string version;  // the stored version document ("" none)
    Serve serve;
    std::string request;  // a level request the server must see once ("" any; "none": none)
    bool content;         // the content file is the level's afterwards
    std::string event;    // the last download event
  };
  const std::vector<Case> cases = {
      {"a whole temporary file is checked, not resumed", spring, "", Serve::Content, "none", true,
       "download_level_complete"},
      {"a whole-size temporary file that is damaged starts over", std::string(size, 'x'), "",
       Serve::Content, "range=bytes=0-", true, "download_level_complete"},
      {"an oversize temporary file starts over", spring + "tail", "", Serve::Content,
       "range=bytes=0-", true, "download_level_complete"},
      {"a temporary file of another version goes with the version change", std::string(400000, 'o'),
       R"({"version": "1.0.2", "bundleLength": {}})", Serve::Content, "range=bytes=0-", true,
       "download_level_complete"},
      {"a resumed file that does not check is not kept", std::string(400000, 'o'), "",
       Serve::Content, "range=bytes=400000-", false, "download_level_fail"},
      {"a captive portal's page for the version document", "",
       "<html><body>Sign in to the network</body></html>", Serve::Content, "range=bytes=0-", true,
       "download_level_complete"},
      {"a version document that is a list", "", "[1,2,3]", Serve::Content, "range=bytes=0-", true,
       "download_level_complete"},
      {"a version document whose version is a number", "", R"({"version": 103})", Serve::Content,
       "range=bytes=0-", true, "download_level_complete"},
      {"a body past the level's size", "", "", Serve::DeclaresMore, "range=bytes=0-", false,
       "download_level_fail"},
      {"an endless chunked body", "", "", Serve::EndlessChunked, "range=bytes=0-", false,
       "download_level_fail"},
      {"a body cut cleanly without a length", "", "", Serve::CutWithoutLength, "range=bytes=0-",
       false, "download_level_fail"},
      {"a zero-length file", "", "", Serve::Empty, "range=bytes=0-", false, "download_level_fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::RawServer server(
        [&c](const nettest::RawServer::Request& r, int fd) { Misbehave(c.serve, r, fd); });
    Game g = MakeGame("case" + std::to_string(&c - cases.data()), SpringPlayer(), server.base());
    fs::create_directories(g.dir + "/SaveData");
    if (!c.temp.empty()) nettest::WriteAll(g.dir + "/SaveData/spring.temp", c.temp);
    if (!c.version.empty())
      nettest::WriteAll(g.dir + "/SaveData/QuenlorLineVersion.json", c.version);
    auto run = RunDriver(BootToMenu() + "sleep 300\nframes 5\n" + kLoad +
                             "frames 1\nawait download spring 30\nframes 2\ndump menu\n"
                             "dump analytics\n",
                         g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    if (c.request == "none")
      EXPECT_EQ(server.Count("/spring "), 0u);
    else
      EXPECT_EQ(server.Count("/spring " + c.request), 1u);
    if (!c.version.empty() && !c.version.starts_with(R"({"version": "1.0)"))
      EXPECT_TRUE(fs::exists(g.dir + "/SaveData/QuenlorLineVersion.json.bad"));
    const fs::path content = g.dir + "/SaveData/spring";
    if (c.content)
      EXPECT_TRUE(fs::exists(content) && nettest::ReadAll(content) == spring);
    else
      EXPECT_FALSE(fs::exists(content));
    EXPECT_FALSE(fs::exists(g.dir + "/SaveData/spring.temp"));
    // The version document is the server's, whatever was stored.
    EXPECT_EQ(nettest::ReadAll(g.dir + "/SaveData/QuenlorLineVersion.json"),
              nettest::ReadAll(fs::path(VIREON_SERVER_DIR) / "Vireon2/1.0.3/VireonVersion.json"));
    auto menus = Dumps(run, "panel");
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus.back()["panel"]["start"].get<bool>(), c.content);
    EXPECT_EQ(menus.back()["panel"]["loadBtn"].get<bool>(), !c.content);
    auto analytics = Dumps(run, "events");
    ASSERT_FALSE(analytics.empty());
    const std::string events = analytics.back().dump();
    const size_t complete = events.rfind("download_level_complete");
    const size_t fail = events.rfind("download_level_fail");
    EXPECT_NE(events.find(c.event), std::string::npos) << events;
    if (c.content)
      EXPECT_EQ(fail, std::string::npos) << events;
    else
      EXPECT_EQ(complete, std::string::npos) << events;
  }
}

namespace {

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

pid_t StartServerAt(int port, const fs::path& log) {
  const pid_t pid = nettest::Spawn(
      {std::string(VIREON_BINARY_DIR) + "/tools/content-server/vireon-content-server", "--root",
       VIREON_SERVER_DIR, "--port", std::to_string(port), "--stall-after", "100000"},
      log);
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < giveUp && nettest::ReadAll(log).rfind("port ", 0) != 0)
    std::this_thread::sleep_for(5ms);
  return pid;
}

}  // namespace

// The driver's script as a FIFO the test writes in steps, so the game goes on only once the
// test has done its part (a server killed or restarted): no wall-clock race between the two
// processes, however slow a sanitizer build runs.
class ScriptPipe {
 public:
  explicit ScriptPipe(const fs::path& path) : path_(path) {
    fs::remove(path_);
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_.string());
    signal(SIGPIPE, SIG_IGN);  // a game that quit early must fail the test, not kill it
  }
  ~ScriptPipe() {
    if (fd_ >= 0) close(fd_);
    fs::remove(path_);
  }
  /// Waits (up to 60 s) for the game to open the script, then writes `lines`.
  bool Write(const std::string& lines) {
    for (auto giveUp = std::chrono::steady_clock::now() + 60s; fd_ < 0;) {
      // ENXIO until the reader is there; servers started later must not hold the pipe open.
      fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd_ >= 0) {
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      } else {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(10ms);
      }
    }
    return ::write(fd_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  }
  const fs::path& path() const { return path_; }
  /// The script ends: the driver reads its end and the game quits.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// Each download has its own 180 s timer: the timer of a download that already failed does not
// stop a newer download of the same level; the newer one's own timer does.
TEST(LevelDownload, TimeoutBelongsToItsDownload) {
  nettest::TempDir work;
  const int port = FreeLoopbackPort();
  pid_t server = StartServerAt(port, work.path() / "a.log");
  Game g = MakeGame("timer", SpringPlayer(), "http://127.0.0.1:" + std::to_string(port));
  ScriptPipe script(fs::path(g.dir).parent_path() / "menu-timer.steps");
  const fs::path out = work.path() / "game.out";
  const pid_t game =
      nettest::Spawn({std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon", "--headless",
                      "--data-dir", g.dir, "--script", script.path().string(), "--seed-prefs",
                      (fs::path(g.dir).parent_path() / "menu-timer.seed.json").string(), "--config",
                      (fs::path(g.dir).parent_path() / "menu-timer.config.json").string()},
                     out);
  // The first download stalls after 100000 bytes. Frames deliver its blocks to the temporary
  // file (written in buffered blocks); the test feeds them until a block is on disk.
  ASSERT_TRUE(script.Write(BootToMenu() + kLoad + "sleep 300\nframes 10\n"))
      << nettest::ReadAll(out);
  const fs::path temp = g.dir + "/SaveData/spring.temp";
  for (auto giveUp = std::chrono::steady_clock::now() + 60s;
       !(fs::exists(temp) && fs::file_size(temp) >= 64000);) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << nettest::ReadAll(out);
    ASSERT_TRUE(script.Write("sleep 20\nframes 1\n")) << nettest::ReadAll(out);
    std::this_thread::sleep_for(30ms);
  }
  // The server going away fails the first download; a new one is listening before the game
  // goes on to the second.
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  server = StartServerAt(port, work.path() / "b.log");
  ASSERT_TRUE(script.Write(
      "await download spring 60\nframes 5\ndump menu\nwait 100\n" + std::string(kLoad) +
      "frames 5\nwait 90\ndump menu\nwait 100\nframes 2\n" + "dump menu\ndump analytics\n"));
  script.Close();
  int status = 0;
  waitpid(game, &status, 0);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << nettest::ReadAll(out);

  DriverRun run;
  std::istringstream lines(nettest::ReadAll(out));
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  auto menus = Dumps(run, "panel");
  ASSERT_EQ(menus.size(), 3u) << nettest::ReadAll(out);
  EXPECT_EQ(menus[0]["downloads"], json::array());            // the first one failed
  EXPECT_EQ(menus[1]["downloads"], json::array({"spring"}));  // past the first timer: still running
  EXPECT_EQ(menus[2]["downloads"], json::array());            // its own timer stopped it
  EXPECT_TRUE(menus[2]["panel"]["loadIcon"].get<bool>());
  auto analytics = Dumps(run, "events");
  ASSERT_FALSE(analytics.empty());
  const std::string events = analytics.back().dump();
  EXPECT_EQ(Count(events, "download_level_timeout"), 2u) << events;
  EXPECT_EQ(Count(events, "download_level_networkError"), 1u) << events;
  EXPECT_NE(nettest::ReadAll(work.path() / "b.log").find("range=bytes=100000-"), std::string::npos);
}

// A new player as one meets the game: the terms, level 0 (auto-played), the interstitial over
// the result closed, back to the menu through the result, rating and sign-in panels, "spring"
// downloaded from inside the game and played. Against the content server and against nginx.
TEST(LevelDownload, NewPlayerDownloadsAndPlaysSpring) {
  nettest::TempDir work;
  for (const bool useNginx : {false, true}) {
    SCOPED_TRACE(useNginx ? "nginx" : "content server");
    std::unique_ptr<nettest::TestServer> server =
        useNginx ? nettest::StartNginx(VIREON_SERVER_DIR, work.path() / "nginx-flow")
                 : nettest::StartContentServer(VIREON_SERVER_DIR);
    if (!server) {
      ADD_FAILURE() << "nginx is not installed (scripts/packages.txt lists nginx-light)";
      continue;
    }
    Game g = MakeGame(useNginx ? "flow-nginx" : "flow", nullptr, server->base());
    const std::string script =
        "boot fill 0\nawait panel NoticePanel 20\nframes 10\n"
        "click UIManager/NoticePanel/root/AcceptBtn\nawait panel MainPanel 10\nframes 200\n"
        "dump menu\nauto on\nclick UIManager/MainPanel/HandNode\nawait panel SuccedPanel 120\n"
        "auto off\nframes 10\nad skip\nwait 5\nclick UIManager/SuccedPanel/root/HomeBtn\nwait 3.5\n"
        "click UIManager/RatePanel/root/CloseBtn\nframes 30\n"
        "click UIManager/SignPanel/root/ClaimBtn\nframes 120\ndump menu\n"
        "click UIManager/MainPanel/MainNode/NextBtn\nframes 30\ndump menu\n" +
        std::string(kLoad) +
        "await download spring 30\nframes 5\ndump menu\n"
        "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 200\ndump menu\n"
        "click UIManager/MainPanel/HandNode\nframes 10\ndump scene\ndump session\n";
    auto run = RunDriver(script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    auto menus = Dumps(run, "panel");
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(menus[0]["panel"]["state"], "waiting");  // the new player's level 0
    EXPECT_EQ(menus[1]["panel"]["state"], "menu");     // back in the menu
    EXPECT_EQ(menus[2]["curLevelID"], 1);              // Spring: unlocked by the win
    EXPECT_TRUE(menus[2]["panel"]["loadBtn"].get<bool>());
    EXPECT_TRUE(menus[3]["panel"]["start"].get<bool>());  // downloaded
    EXPECT_EQ(menus[4]["panel"]["state"], "waiting");
    auto scene = Dumps(run, "roots");
    ASSERT_FALSE(scene.empty());
    EXPECT_EQ(scene.back()["active"], "Spring");
    auto session = Dumps(run, "IsRevive");
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(session.back()["line"]["lineStatus"], "Move");
    EXPECT_EQ(nettest::ReadAll(g.dir + "/SaveData/spring"), nettest::ReadAll(kSpring));
  }
}

// A content file that showed Start and then stopped being a package (damaged on disk while the
// menu was up): Start charges nothing, sends no StartLevel, moves the file aside and shows the
// download button with a tip.
TEST(LevelDownload, APackageThatFailsToLoadNeverChargesEnergy) {
  nettest::TempDir work;
  Game g = MakeGame("nocharge", SpringPlayer(), "http://127.0.0.1:1");
  fs::create_directories(g.dir + "/SaveData");
  const std::string spring = nettest::ReadAll(kSpring);
  nettest::WriteAll(g.dir + "/SaveData/spring", spring);
  ScriptPipe script(fs::path(g.dir).parent_path() / "menu-nocharge.steps");
  const fs::path out = work.path() / "game.out";
  const pid_t game = nettest::Spawn(
      {std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon", "--headless", "--data-dir", g.dir,
       "--script", script.path().string(), "--seed-prefs",
       (fs::path(g.dir).parent_path() / "menu-nocharge.seed.json").string(), "--config",
       (fs::path(g.dir).parent_path() / "menu-nocharge.config.json").string()},
      out);
  ASSERT_TRUE(script.Write(BootToMenu() + "dump menu\ndump record\n")) << nettest::ReadAll(out);
  // Wait for the menu's dump, then damage the file under the game's feet (same size).
  for (auto giveUp = std::chrono::steady_clock::now() + 60s;
       Count(nettest::ReadAll(out), "\"panel\"") < 1;) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << nettest::ReadAll(out);
    std::this_thread::sleep_for(20ms);
  }
  nettest::WriteAll(g.dir + "/SaveData/spring", std::string(spring.size(), 'x'));
  ASSERT_TRUE(script.Write(
      "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 5\ndump menu\ndump record\n"
      "dump analytics\n"));
  script.Close();
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << nettest::ReadAll(out);

  DriverRun run;
  std::istringstream lines(nettest::ReadAll(out));
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  auto menus = Dumps(run, "panel");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_TRUE(menus[0]["panel"]["start"].get<bool>());  // the package was good at first
  EXPECT_FALSE(menus[1]["panel"]["start"].get<bool>());
  EXPECT_TRUE(menus[1]["panel"]["loadBtn"].get<bool>());
  EXPECT_EQ(menus[1]["tip"], "Please download the level again");
  EXPECT_EQ(menus[1]["panel"]["state"], "menu");
  auto records = Dumps(run, "Power");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["Power"], records[0]["Power"]);
  auto analytics = Dumps(run, "events");
  ASSERT_FALSE(analytics.empty());
  EXPECT_EQ(analytics.back().dump().find("StartLevel"), std::string::npos);
  EXPECT_FALSE(fs::exists(g.dir + "/SaveData/spring"));
  EXPECT_TRUE(fs::exists(g.dir + "/SaveData/spring.bad"));
}

// The label shows what is already on the device at once: at the click of a resumed download,
// and when the focus comes back to it while it runs.
TEST(LevelDownload, LabelShowsTheShareOnTheDeviceAtOnce) {
  const size_t size = fs::file_size(kSpring);
  auto server = nettest::StartContentServer(VIREON_SERVER_DIR, {"--rate", "20000"});
  Game g = MakeGame("label", SpringPlayer(), server->base());
  WritePart(g.dir + "/SaveData/spring.temp", (size * 40 + 99) / 100);  // 40 % rounded up
  auto run = RunDriver(BootToMenu() + kLoad + "dump menu\n" +
                           "click UIManager/MainPanel/MainNode/NextBtn\nframes 2\n"
                           "click UIManager/MainPanel/MainNode/LastBtn\nframes 1\ndump menu\n",
                       g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto menus = Dumps(run, "panel");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]["panel"]["loadText"], "40%");
  EXPECT_EQ(menus[1]["curLevelID"], 1);
  const std::string back = menus[1]["panel"]["loadText"].get<std::string>();
  EXPECT_GE(std::stoi(back), 40) << back;
  EXPECT_LT(std::stoi(back), 100) << back;
}
