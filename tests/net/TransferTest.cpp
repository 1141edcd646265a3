// One job at a time (DownloadFileMac, DownloadSync) against real servers on loopback: our
// content server, and again against nginx for everything that needs no fault injection.
#include <gtest/gtest.h>

#include <chrono>

#include <random>

#include "TestServers.h"
#include "engine/io/Log.h"
#include "game/net/DownloadFileMac.h"
#include "game/net/DownloadMgr.h"

using namespace nettest;
using vireon::DownloadFileMac;
using vireon::DownloadMacState;
using vireon::DownloadMgr;
using vireon::DownloadUnit;

namespace {

constexpr size_t kSize = 256 * 1024;

std::shared_ptr<DownloadUnit> Unit(const std::string& url, const fs::path& save, int32_t size = 0,
                                   std::string md5 = {}) {
  auto u = std::make_shared<DownloadUnit>();
  u->name = "version";
  u->downUrl = url;
  u->savePath = save.string();
  u->size = size;
  u->md5 = std::move(md5);
  return u;
}

class net_transfer : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    data_ = WriteRandomFile(dir_.path() / "root" / "f.bin", kSize, 7);
    md5_ = DownloadFileMac::GetMD5HashFromFile((dir_.path() / "root" / "f.bin").string());
    if (GetParam() == "nginx") {
      server_ = StartNginx(dir_.path() / "root", dir_.path() / "nginx");
      if (!server_) GTEST_SKIP() << "nginx is not installed";
    } else {
      server_ = StartContentServer(dir_.path() / "root");
    }
    url_ = server_->base() + "/f.bin";
    save_ = dir_.path() / "out" / "f.bin";
  }
  std::string Temp() const { return save_.string() + ".temp"; }

  TempDir dir_;
  std::string data_, md5_, url_;
  fs::path save_;
  std::unique_ptr<TestServer> server_;
  DownloadMgr mgr_{[] { return true; }};
};

TEST_P(net_transfer, ResumesFromFiftyRandomOffsetsToIdenticalFile) {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<size_t> pick(1, kSize - 1);
  for (int trial = 0; trial < 50; ++trial) {
    const size_t offset = pick(rng);
    WriteAll(Temp(), data_.substr(0, offset));
    // Half the trials know the size, half learn it from the size request.
    auto unit = Unit(url_, save_, trial % 2 ? static_cast<int32_t>(kSize) : 0);
    ASSERT_TRUE(mgr_.DownloadSync(unit)) << "trial " << trial << " offset " << offset;
    ASSERT_TRUE(ReadAll(save_) == data_) << "trial " << trial << " offset " << offset;
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_TRUE(server_->WaitFor("range=bytes=" + std::to_string(offset) + "- status=206", 1))
        << "trial " << trial;
    fs::remove(save_);
  }
}

TEST_P(net_transfer, DigestDecidesCompletion) {
  struct Case {
    const char* label;
    std::string md5;
    DownloadMacState state;
    int fullGets;  // transfers from byte 0
  };
  std::string upper = md5_;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"no digest", "", DownloadMacState::Complete, 1},
      {"right digest", md5_, DownloadMacState::Complete, 1},
      {"uppercase digest", upper, DownloadMacState::Error, 2},
      {"wrong digest", std::string(32, '0'), DownloadMacState::Error, 2},
  };
  size_t gets = 0;
  for (const auto& c : cases) {
    gets += static_cast<size_t>(c.fullGets);
    DownloadFileMac job(Unit(url_, save_, static_cast<int32_t>(kSize), c.md5));
    job.Run();
    EXPECT_EQ(job.state(), c.state) << c.label;
    EXPECT_TRUE(server_->WaitFor("GET /f.bin range=-", gets)) << c.label;
    if (c.state == DownloadMacState::Complete) {
      EXPECT_TRUE(ReadAll(save_) == data_) << c.label;
    } else {
      EXPECT_FALSE(fs::exists(save_)) << c.label;  // the mismatching file is deleted
      EXPECT_EQ(job.error(), "Check MD5 Error ") << c.label;
    }
    fs::remove(save_);
  }
  EXPECT_EQ(server_->Count("GET /f.bin range=-"), gets);
}

// The digest is taken as the bytes arrive: a resumed file's prefix must count, and a prefix
// that is not the file's must fail the check (and the file then comes again from byte 0).
TEST_P(net_transfer, DigestCoversResumedPrefix) {
  struct Case {
    const char* label;
    size_t offset;
    bool corrupt;  // one byte of the prefix differs from the file
    size_t fullGets;
  };
  const Case cases[] = {
      {"short prefix", 1, false, 0},
      {"prefix of many blocks", 100000, false, 0},
      {"last byte missing", kSize - 1, false, 0},
      {"corrupt prefix", 100000, true, 1},
  };
  size_t fullGets = 0;
  for (const auto& c : cases) {
    std::string prefix = data_.substr(0, c.offset);
    if (c.corrupt) prefix[c.offset / 2] = static_cast<char>(prefix[c.offset / 2] ^ 0x55);
    WriteAll(Temp(), prefix);
    DownloadFileMac job(Unit(url_, save_, static_cast<int32_t>(kSize), md5_));
    job.Run();
    fullGets += c.fullGets;
    EXPECT_EQ(job.state(), DownloadMacState::Complete) << c.label;
    EXPECT_TRUE(ReadAll(save_) == data_) << c.label;
    EXPECT_TRUE(server_->WaitFor("range=bytes=" + std::to_string(c.offset) + "- status=206", 1))
        << c.label;
    EXPECT_EQ(server_->Count("GET /f.bin range=-"), fullGets) << c.label;
    fs::remove(save_);
  }
}

TEST_P(net_transfer, MissingFileNeverCreatesFinalFile) {
  for (int32_t size : {0, 1000}) {
    DownloadFileMac job(Unit(server_->base() + "/missing.bin", save_, size));
    job.Run();
    EXPECT_EQ(job.state(), DownloadMacState::Error);
    EXPECT_EQ(job.error(),
              size == 0 ? "Request File Length Error HTTP 404" : "Download Error HTTP 404");
    EXPECT_FALSE(fs::exists(save_));
  }
}

TEST_P(net_transfer, WholeFilesOnDiskNeedNoTransfer) {
  // A temporary file as long as the size is moved into place.
  WriteAll(Temp(), data_);
  DownloadFileMac fromTemp(Unit(url_, save_, static_cast<int32_t>(kSize), md5_));
  fromTemp.Run();
  EXPECT_EQ(fromTemp.state(), DownloadMacState::Complete);
  EXPECT_TRUE(ReadAll(save_) == data_);
  EXPECT_FALSE(fs::exists(Temp()));
  // A final file already present is taken as it is (the digest is still checked).
  DownloadFileMac present(Unit(url_, save_, static_cast<int32_t>(kSize), md5_));
  present.Run();
  EXPECT_EQ(present.state(), DownloadMacState::Complete);
  EXPECT_EQ(server_->Count("GET /f.bin"), 0u);
}

TEST_P(net_transfer, UnknownSizeNeverPassesPartialFileAsWhole) {
  // -1 is what a size request without a declared length yields.
  WriteAll(Temp(), data_.substr(0, 1000));
  auto unit = Unit(url_, save_, -1);
  DownloadFileMac job(unit);
  job.Run();
  EXPECT_EQ(job.state(), DownloadMacState::Complete);
  EXPECT_TRUE(ReadAll(save_) == data_);
  EXPECT_TRUE(server_->WaitFor("range=bytes=1000- status=206", 1));
  EXPECT_EQ(unit->size, static_cast<int32_t>(kSize));
}

TEST_P(net_transfer, OverlongTemporaryFileStartsOver) {
  // Longer than the file: it cannot be a prefix of it, so it is never taken as whole.
  for (int32_t size : {static_cast<int32_t>(kSize), 0}) {
    WriteAll(Temp(), data_ + "tail");
    auto unit = Unit(url_, save_, size);
    EXPECT_TRUE(mgr_.DownloadSync(unit)) << size;
    EXPECT_TRUE(ReadAll(save_) == data_) << size;
    fs::remove(save_);
  }
}

INSTANTIATE_TEST_SUITE_P(server, net_transfer, ::testing::Values("content_server", "nginx"),
                         [](const auto& info) { return std::string(info.param); });

// Faults only our content server can inject.
class net_faults : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = WriteRandomFile(dir_.path() / "root" / "f.bin", kSize, 11);
    save_ = dir_.path() / "out" / "f.bin";
  }
  void Start(const std::vector<std::string>& flags) {
    server_ = StartContentServer(dir_.path() / "root", flags);
    url_ = server_->base() + "/f.bin";
  }
  std::string Temp() const { return save_.string() + ".temp"; }

  TempDir dir_;
  std::string data_, url_;
  fs::path save_;
  std::unique_ptr<TestServer> server_;
  DownloadMgr mgr_{[] { return true; }};
};

TEST_F(net_faults, DigestStartsOverWhenTheRangeIsIgnored) {
  Start({"--ignore-range"});
  const std::string md5 =
      DownloadFileMac::GetMD5HashFromFile((dir_.path() / "root" / "f.bin").string());
  // The prefix is wrong: the whole file sent instead of the range must replace it in the digest.
  WriteAll(Temp(), std::string(5000, 'x'));
  DownloadFileMac job(Unit(url_, save_, static_cast<int32_t>(kSize), md5));
  job.Run();
  EXPECT_EQ(job.state(), DownloadMacState::Complete);
  EXPECT_TRUE(ReadAll(save_) == data_);
  EXPECT_EQ(server_->Count("GET /f.bin"), 1u);
}

TEST_F(net_faults, DroppedStreamResumesAndSucceedsOnThirdAttempt) {
  Start({"--drop-after", "100000"});
  auto unit = Unit(url_, save_, static_cast<int32_t>(kSize));
  ASSERT_TRUE(mgr_.DownloadSync(unit));
  EXPECT_TRUE(ReadAll(save_) == data_);
  EXPECT_EQ(server_->Count("range=bytes=100000- status=206"), 1u);
  EXPECT_EQ(server_->Count("range=bytes=200000- status=206"), 1u);
}

TEST_F(net_faults, SyncGivesUpAfterThreeAttemptsKeepingTheResumePoint) {
  Start({"--drop-after", "30000"});
  DownloadFileMac probe(Unit(url_, save_, static_cast<int32_t>(kSize)));
  probe.Run();  // one cut-short attempt is never Complete
  EXPECT_EQ(probe.state(), DownloadMacState::Error);
  EXPECT_FALSE(fs::exists(save_));
  EXPECT_EQ(DownloadMgr::checkTempLength(save_.string()), 30000);

  auto unit = Unit(url_, save_, static_cast<int32_t>(kSize));
  EXPECT_FALSE(mgr_.DownloadSync(unit));
  EXPECT_FALSE(fs::exists(save_));
  EXPECT_EQ(DownloadMgr::checkTempLength(save_.string()), 4 * 30000);
  EXPECT_EQ(server_->Requests().size(), 4u);
}

TEST_F(net_faults, ErrorStatusesFailEveryAttemptWithoutFinalFile) {
  for (const char* status : {"404", "500"}) {
    Start({"--status", status});
    auto unit = Unit(url_, save_, 0);
    EXPECT_FALSE(mgr_.DownloadSync(unit)) << status;
    EXPECT_FALSE(fs::exists(save_)) << status;
    EXPECT_EQ(server_->Count(std::string("status=") + status), 3u)
        << status;  // three size requests
  }
}

TEST_F(net_faults, WholeFileAnswerToRangeRestartsTemporaryFile) {
  Start({"--ignore-range"});
  // Garbage that is not a prefix of the file: appending to it would show.
  WriteAll(Temp(), std::string(5000, 'x'));
  auto unit = Unit(url_, save_, static_cast<int32_t>(kSize));
  ASSERT_TRUE(mgr_.DownloadSync(unit));
  EXPECT_TRUE(ReadAll(save_) == data_);
  EXPECT_EQ(server_->Count("range=bytes=5000- status=200"), 1u);
}

TEST_F(net_faults, OnlyTwoHundredAndPartialAnswersToARangeAreEverWritten) {
  // Statuses under 400 that carry no file: each fails every attempt, no final file, nothing
  // of their body in the temporary file. Sizes: unknown (a size request first) and known.
  for (const char* status : {"201", "203", "204", "206", "302", "304"}) {
    for (int32_t size : {0, static_cast<int32_t>(kSize)}) {
      SCOPED_TRACE(std::string(status) + " size " + std::to_string(size));
      Start({"--status", status});
      auto unit = Unit(url_, save_, size);
      std::string why;
      EXPECT_FALSE(mgr_.DownloadSync(unit, &why));
      EXPECT_NE(why.find(std::string("HTTP ") + status), std::string::npos) << why;
      EXPECT_FALSE(fs::exists(save_));
      EXPECT_EQ(DownloadMgr::checkTempLength(save_.string()), 0);
    }
  }
}

TEST_F(net_faults, AFolderUnderTheFileNameIsNeverTakenForTheFile) {
  Start({});
  for (const std::string& taken : {save_.string(), Temp()}) {
    SCOPED_TRACE(taken);
    fs::create_directories(fs::path(taken) / "inside");
    auto unit = Unit(url_, save_, static_cast<int32_t>(kSize));
    std::string why;
    EXPECT_FALSE(mgr_.DownloadSync(unit, &why));
    EXPECT_NE(why.find("is not a regular file"), std::string::npos) << why;
    EXPECT_FALSE(DownloadMgr::checkFileExists(save_.string()));
    EXPECT_TRUE(fs::is_directory(fs::path(taken) / "inside"));  // left as it was
    fs::remove_all(taken);
  }
}

TEST_F(net_faults, ADrippingServerIsCutOffAtTheAttemptDeadline) {
  // One byte every 200 ms never trips the 5 s silence limit; only the deadline ends it.
  Start({"--drip", "200"});
  auto unit = Unit(url_, save_, static_cast<int32_t>(kSize));
  unit->deadlineMs = 1000;
  DownloadFileMac job(unit);
  const auto start = std::chrono::steady_clock::now();
  job.Run();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(job.state(), DownloadMacState::Error);
  EXPECT_NE(job.error().find("timed out"), std::string::npos) << job.error();
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_FALSE(fs::exists(save_));
  // What arrived stays as the resume point.
  EXPECT_GT(DownloadMgr::checkTempLength(save_.string()), 0);
}

// Answers no well-behaved server gives, one job each (DownloadSync, three attempts): each ends
// with the right file or none, never a temporary file past the cap.
TEST(net_misbehaving, EachAnswerEndsWithTheRightFileOrNone) {
  const std::string file(40000, 'f');
  const std::string md5 = vireon::DownloadFileMac::GetMD5HashFromFile([&] {
    static TempDir d;
    WriteAll(d.path() / "f", file);
    return (d.path() / "f").string();
  }());
  enum Kind { Empty, EndlessChunked, DeclaredPastCap, NotTheKnownSize, CutNoLength, ChunkedWhole };
  struct Case {
    const char* name;
    Kind kind;
    int32_t size;  // the unit's size, 0 unknown
    std::string md5;
    bool ok;
    std::string content;  // the final file when ok
    std::string why;      // part of the error when not
  };
  const std::vector<Case> cases = {
      {"a zero-length file", Empty, 0, "", true, "", ""},
      {"an endless chunked body", EndlessChunked, 0, "", false, "", "past the cap"},
      {"a declared length past the cap", DeclaredPastCap, 0, "", false, "", "past the cap"},
      {"a known size past the cap", CutNoLength, 1 << 20, "", false, "", "past the cap"},
      {"a declared length that is not the known size", NotTheKnownSize, 50000, "", false, "",
       "not 50000"},
      {"a body cut cleanly without a length", CutNoLength, 0, "", false, "", "cannot be confirmed"},
      {"the same body with its digest", CutNoLength, 0, md5, true, file, ""},
      {"the same body of the known size", CutNoLength, 40000, "", true, file, ""},
      {"a whole chunked body", ChunkedWhole, 0, "", true, file, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server([&](const RawServer::Request&, int fd) {
      switch (c.kind) {
        case Empty:
          RawServer::Answer(fd, 200, "");
          break;
        case EndlessChunked: {
          RawServer::Answer(fd, 200, "", -1, "Transfer-Encoding: chunked\r\n");
          const std::string chunk = "4000\r\n" + std::string(0x4000, 'c') + "\r\n";
          while (RawServer::Send(fd, chunk)) {
          }
          break;
        }
        case DeclaredPastCap:
          RawServer::Answer(fd, 200, file, 1 << 20);
          break;
        case NotTheKnownSize:
          RawServer::Answer(fd, 200, file);
          break;
        case CutNoLength:
          RawServer::Answer(fd, 200, file, -1);
          break;
        case ChunkedWhole:
          RawServer::Answer(fd, 200, "9c40\r\n" + file + "\r\n0\r\n\r\n", -1,
                            "Transfer-Encoding: chunked\r\n");
          break;
      }
    });
    TempDir dir;
    const fs::path save = dir.path() / "out" / "v.json";
    auto unit = Unit(server.base() + "/v.json", save, c.size, c.md5);
    unit->maxBytes = 64 * 1024;
    DownloadMgr mgr([] { return true; });
    std::string why;
    EXPECT_EQ(mgr.DownloadSync(unit, &why), c.ok) << why;
    if (c.ok) {
      EXPECT_EQ(ReadAll(save), c.content);
    } else {
      EXPECT_FALSE(fs::exists(save));
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    EXPECT_FALSE(fs::exists(save.string() + ".temp"));
  }
}

}  // namespace
