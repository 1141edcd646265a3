// `vireon fetch` as the lead wires it: argv[0] is the command word.
#include <gtest/gtest.h>

#include "TestServers.h"
#include "game/net/DownloadFileMac.h"
#include "game/net/FetchCommand.h"

using namespace nettest;

namespace {

int Fetch(std::vector<std::string> args) {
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

  EXPECT_EQ(Fetch({url, "--out", out.string(), "--md5", md5}), 0);
  EXPECT_TRUE(ReadAll(out) == data);
  fs::remove(out);
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--size", "5000"}), 0);
  fs::remove(out);
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--md5", std::string(32, 'a')}), 1);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Fetch({server->base() + "/none", "--out", out.string()}), 1);
  EXPECT_EQ(Fetch({url}), 2);
  EXPECT_EQ(Fetch({url, "--out", out.string(), "--size", "x"}), 2);
}

}  // namespace
