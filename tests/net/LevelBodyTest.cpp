// The body writer of a level download: which answers reach the temporary file, and when the
// temporary file becomes the content file. Only a 200, or a 206 that starts where the
// temporary file ends, is written; only a file of the known size that opens as the level's
// package is renamed into place.
#include <gtest/gtest.h>

#include "TestServers.h"
#include "game/net/DownloadHandler.h"

using namespace nettest;

namespace {

const fs::path kSpring = fs::path(VIREON_BINARY_DIR) / "server/Vireon2/1.0.3/spring";

struct Outcome {
  bool completed = false;
  std::vector<vireon::ErrorCode> errors;
};

std::unique_ptr<vireon::DownloadHandler> Handler(const fs::path& save, Outcome& o,
                                                 int64_t expected = -1) {
  return std::make_unique<vireon::DownloadHandler>(
      "spring", save.string(), [&o](const std::string&, const std::string&) { o.completed = true; },
      nullptr,
      [&o](vireon::ErrorCode code, const std::string&, const std::string&) {
        o.errors.push_back(code);
      },
      expected);
}

}  // namespace

TEST(net_level_body, OnlyAWholeFileOrThePartAskedForIsWritten) {
  const std::string package = ReadAll(kSpring);
  const std::string size = std::to_string(package.size());
  struct Case {
    const char* name;
    std::string held;  // bytes already in the temporary file
    int status;
    std::string contentRange;
    bool written;
  };
  const std::string head = package.substr(0, 300);
  const std::vector<Case> cases = {
      {"a whole file", "", 200, "", true},
      {"the whole file again over a partial copy", std::string(300, 'h'), 200, "", true},
      {"the part asked for", head, 206,
       "bytes 300-" + std::to_string(package.size() - 1) + "/" + size, true},
      {"a part from the start", head, 206, "bytes 0-999/" + size, false},
      {"a part past the end of the copy", head, 206, "bytes 400-999/" + size, false},
      {"a part without Content-Range", head, 206, "", false},
      {"a part with a broken Content-Range", head, 206, "bytes x-y/z", false},
      {"a redirect's body", head, 302, "", false},
      {"no content", "", 204, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path save = dir.path() / "spring";
    if (!c.held.empty()) WriteAll(save.string() + ".temp", c.held);
    Outcome o;
    auto h = Handler(save, o);
    const std::string body = c.status == 206 ? package.substr(300) : package;
    h->ReceiveResponse(c.status, static_cast<int64_t>(body.size()), c.contentRange);
    const bool took = h->ReceiveData(body);
    EXPECT_EQ(took, c.written);
    EXPECT_EQ(h->failed(), !c.written);
    if (c.written) {
      h->CompleteContent();
      EXPECT_TRUE(o.completed);
      EXPECT_TRUE(o.errors.empty());
      EXPECT_EQ(ReadAll(save), package);
    } else {
      h->Close();
      EXPECT_FALSE(fs::exists(save));
      EXPECT_EQ(ReadAll(save.string() + ".temp"), c.held);  // the resume point is kept
    }
  }
}

// The known size, the cap and the package check decide what becomes the content file: the
// right file, or none and one error.
TEST(net_level_body, CompleteMeansTheLevelsPackageOfTheKnownSize) {
  const std::string package = ReadAll(kSpring);
  const int64_t n = static_cast<int64_t>(package.size());
  const std::string garbage(package.size(), 'g');
  enum Start { Respond, FromDisk };
  struct Case {
    const char* name;
    int64_t expected;  // the version document's size, -1 unknown
    std::string held;
    Start start;
    int status;
    int64_t declared;  // Content-Length, -1 none
    std::string body;
    bool content;             // the content file is the package afterwards
    bool tempKept;            // a temporary file remains
    vireon::ErrorCode error;  // when !content
  };
  const auto none = vireon::ErrorCode::DownloadContentEmpty;
  const auto bad = vireon::ErrorCode::PackageUnusable;
  const std::vector<Case> cases = {
      {"a whole temporary file is checked, not asked for", n, package, FromDisk, 0, 0, "", true,
       false, none},
      {"a damaged one of the right size starts over", n, garbage, FromDisk, 0, 0, "", false, true,
       none},
      {"the level's size is declared", n, "", Respond, 200, n, package, true, false, none},
      {"a body without a length, the size known", n, "", Respond, 200, -1, package, true, false,
       none},
      {"a declared length that is not the level's", n, "", Respond, 200, n + 1, package + "x",
       false, false, bad},
      {"a declared length past the cap, size unknown", -1, "", Respond, 200,
       (int64_t(64) << 20) + 1, package, false, false, bad},
      {"a body that is not a package", -1, "", Respond, 200, n, garbage, false, false, bad},
      {"a 416 over a whole file, size unknown", -1, package, Respond, 416, 0, "", true, false,
       none},
      {"an empty 206 over a whole file, size unknown", -1, package, Respond, 206, 0, "", true,
       false, none},
      {"a 416 over a damaged file", -1, garbage, Respond, 416, 0, "", false, false, bad},
      {"a zero-length answer", -1, "", Respond, 200, 0, "", false, true, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path save = dir.path() / "spring";
    const fs::path temp = save.string() + ".temp";
    if (!c.held.empty()) WriteAll(temp, c.held);
    Outcome o;
    auto h = Handler(save, o, c.expected);
    if (c.start == FromDisk) {
      EXPECT_TRUE(h->wholeOnDisk());
      EXPECT_EQ(h->CompleteFromDisk(), c.content);
      if (!c.content) EXPECT_EQ(h->CurrLength(), 0);  // the next request asks from byte 0
      h->Close();
    } else {
      const int64_t at = h->CurrLength();
      h->ReceiveResponse(c.status, c.declared,
                         c.status == 206 ? "bytes " + std::to_string(at) + "-" : "");
      for (size_t i = 0; i < c.body.size(); i += 16384)
        if (!h->ReceiveData(std::string_view(c.body).substr(i, 16384))) break;
      h->CompleteContent();
    }
    EXPECT_EQ(o.completed, c.content);
    if (c.content) {
      EXPECT_EQ(ReadAll(save), package);
      EXPECT_TRUE(o.errors.empty());
    } else {
      EXPECT_FALSE(fs::exists(save));
      if (c.start == Respond) {
        ASSERT_EQ(o.errors.size(), 1u);
        EXPECT_EQ(o.errors[0], c.error);
      }
    }
    EXPECT_EQ(fs::exists(temp), c.tempKept);
  }
}

// A temporary file longer than the level is not a prefix of it: it starts over at once.
TEST(net_level_body, LongerTemporaryFileStartsOver) {
  TempDir dir;
  const fs::path save = dir.path() / "spring";
  WriteAll(save.string() + ".temp", std::string(1200, 'x'));
  Outcome o;
  auto h = Handler(save, o, 1000);
  EXPECT_EQ(h->CurrLength(), 0);
  h->Close();
  EXPECT_EQ(fs::file_size(save.string() + ".temp"), 0u);
}
