// The body writer of a level download: which answers reach the temporary file. Only a 200, or
// a 206 that starts where the temporary file ends, is written; anything else leaves the file
// as it was and fails the download.
#include <gtest/gtest.h>

#include "TestServers.h"
#include "game/net/DownloadHandler.h"

using namespace nettest;

TEST(net_level_body, OnlyAWholeFileOrThePartAskedForIsWritten) {
  struct Case {
    const char* name;
    size_t held;  // bytes already in the temporary file
    int status;
    const char* contentRange;
    bool written;
  };
  const Case cases[] = {
      {"a whole file", 0, 200, "", true},
      {"the whole file again over a partial copy", 300, 200, "", true},
      {"the part asked for", 300, 206, "bytes 300-999/1000", true},
      {"a part from the start", 300, 206, "bytes 0-999/1000", false},
      {"a part past the end of the copy", 300, 206, "bytes 400-999/1000", false},
      {"a part without Content-Range", 300, 206, "", false},
      {"a part with a broken Content-Range", 300, 206, "bytes x-y/z", false},
      {"a redirect's body", 300, 302, "", false},
      {"no content", 0, 204, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path save = dir.path() / "spring";
    const std::string held(c.held, 'h');
    if (c.held) WriteAll(save.string() + ".temp", held);
    bool completed = false, failed = false;
    vireon::DownloadHandler h(
        "spring", save.string(), [&](const std::string&, const std::string&) { completed = true; },
        nullptr, [&](vireon::ErrorCode, const std::string&, const std::string&) { failed = true; });
    const std::string body(c.status == 200 ? 1000 : 700, 'b');
    h.ReceiveResponse(c.status, static_cast<int64_t>(body.size()), c.contentRange);
    const bool took = h.ReceiveData(body);
    EXPECT_EQ(took, c.written);
    EXPECT_EQ(h.failed(), !c.written);
    if (c.written) {
      h.CompleteContent();
      EXPECT_TRUE(completed && !failed);
      EXPECT_EQ(ReadAll(save), c.status == 200 ? body : held + body);
    } else {
      h.Close();
      EXPECT_FALSE(fs::exists(save));
      EXPECT_EQ(ReadAll(save.string() + ".temp"), held);  // the resume point is kept
    }
  }
}
