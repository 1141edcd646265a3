// `vireon fetch` as the lead wires it: argv[0] is the command word.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestServers.h"
#include "game/net/DownloadFileMac.h"
#include "game/net/FetchCommand.h"

using namespace nettest;

namespace {

// A loopback port free a moment ago: nothing listens there.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind lets the kernel pick a free one, and getsockname writes that
  // choice back into the same struct.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Takes the arguments by value because argv needs writable strings that outlive the call.
int Fetch(std::vector<std::string> args) {
  // The command word goes in before the pointers are gathered: an insert afterwards could move the
  // strings and leave argv dangling.
  args.insert(args.begin(), "fetch");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return vireon::RunFetchCommand(static_cast<int>(argv.size()), argv.data());
}

TEST(net_fetch, ExitCodesFollowTheDownload) {
  TempDir dir;
  const std::string data = WriteRandomFile(dir.path() / "root" / "v.txt", 5000, 1);
  const std::string md5 =
      vireon::DownloadFileMac::GetMD5HashFromFile((dir.path() / "root" / "v.txt").string());
  auto server = StartContentServer(dir.path() / "root");
  const std::string url = server->base() + "/v.txt";
  const fs::path out = dir.path() / "out" / "v.txt";

  // Three exit codes are told apart below: 0 for a finished download, 1 for one that failed, 2 for
  // a command line that can't be run.
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--md5", md5}), 0);
  EXPECT_TRUE(ReadAll(out) == data);
  // The output is removed so that the next run can't succeed on the file left by this one.
  fs::remove(out);
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--size", "5000"}), 0);
  fs::remove(out);
  // A hash of the right length but the wrong value: the transfer itself can work, yet the run ends
  // with 1 and leaves nothing at the output path.
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--md5", std::string(32, 'a')}), 1);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Fetch({server->base() + "/none", "--out", out.string()}), 1);
  EXPECT_EQ(Fetch({url}), 2);
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--size", "x"}), 2);
}

// What fetch prints on its standard error for each failure.
TEST(net_fetch, SaysWhyItFailed) {
  TempDir dir;
  WriteRandomFile(dir.path() / "root" / "a b.bin", 3000, 2);
  auto server = StartContentServer(dir.path() / "root");
  auto dripping = StartContentServer(dir.path() / "root", {"--drip", "300"});
  const fs::path out = dir.path() / "out" / "f.bin";
  // The last case names this folder as its output. The root holds no a.bin, so asking the server
  // first would give a 404 and code 1 instead of 2.
  fs::create_directories(dir.path() / "out" / "folder");
  // A port that was just free: nothing listens there.
  const std::string closed = "http://127.0.0.1:" + std::to_string(FreePort()) + "/a.bin";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{server->base() + "/none.bin", "--out", out.string()}, 1, "HTTP 404"},
      {{closed, "--out", out.string()}, 1, "connection refused"},
      {{dripping->base() + "/a%20b.bin", "--out", out.string(), "--size", "3000", "--deadline",
        "800"},
       1,
       "timed out"},
      {{server->base() + "/a.bin", "--out", (dir.path() / "out" / "folder").string()},
       2,
       "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Fetch(c.args), c.code);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // All cases share one output path, so this also shows that each starts without a leftover.
    EXPECT_FALSE(fs::exists(out));
  }
  // A URL with a space, as a level name has one.
  EXPECT_EQ(Fetch({server->base() + "/a b.bin", "--out", out.string()}), 0);
  EXPECT_EQ(fs::file_size(out), 3000u);
}

}  // namespace
