// The engine's web requests: the blocking client and the non-blocking requests delivered
// through a main-thread style queue.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "TestServers.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequests.h"
#include "engine/platform/MainThreadQueue.h"

using namespace nettest;
using namespace std::chrono_literals;

namespace {

// Gives each test its own folder with a 300000-byte root/f.bin, whose bytes stay in data_ for
// comparison. The WebRequests objects are locals of the tests, so they are destroyed before the
// queue_ they post to.
class net_http : public ::testing::Test {
 protected:
  void SetUp() override { data_ = WriteRandomFile(dir_.path() / "root" / "f.bin", 300000, 9); }
  // Alternates between draining the queue and sleeping 1 ms until `done` holds. Callbacks
  // therefore run on the calling thread, inside Drain. Returns false once the limit has passed, so
  // a lost callback fails the test instead of hanging it.
  template <class F>
  bool DrainUntil(F done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      queue_.Drain();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  TempDir dir_;
  std::string data_;
  eng::MainThreadQueue queue_;  // constructed here: this test thread is its main thread
};

TEST_F(net_http, BlockingGetRangeAndHead) {
  auto server = StartContentServer(dir_.path() / "root");
  eng::HttpRequest get;
  get.url = server->base() + "/f.bin";
  get.rangeFrom = 1000;
  auto r = eng::HttpClient::Perform(get);
  EXPECT_EQ(r.result, eng::HttpResult::Ok);
  EXPECT_EQ(r.status, 206);
  // The length is that of the part sent, not of the file: 300000 - 1000 = 299000.
  EXPECT_EQ(r.contentLength, 299000);
  EXPECT_TRUE(r.body == data_.substr(1000));

  eng::HttpRequest head;
  head.url = get.url;
  head.method = eng::HttpMethod::Head;
  head.headers = {{"X-Probe", "1"}};
  r = eng::HttpClient::Perform(head);
  EXPECT_TRUE(r.ok());
  // A HEAD answer declares the full length although no body follows.
  EXPECT_EQ(r.contentLength, 300000);
  EXPECT_TRUE(r.body.empty());

  get.url = server->base() + "/nothing";
  // The request is reused, so the earlier offset has to be cleared; -1 asks for no range.
  get.rangeFrom = -1;
  r = eng::HttpClient::Perform(get);
  EXPECT_EQ(r.status, 404);
  EXPECT_FALSE(r.ok());
}

TEST_F(net_http, ReadTimeOutEndsAStalledBody) {
  auto server = StartContentServer(dir_.path() / "root", {"--stall-after", "50000"});
  eng::HttpRequest get;
  get.url = server->base() + "/f.bin";
  get.readTimeoutMs = 500;
  eng::HttpReceiver rx;
  size_t got = 0;
  // Returning true keeps the transfer going; false would end it as Stopped.
  rx.onBlock = [&](std::string_view b) {
    got += b.size();
    return true;
  };
  const auto start = std::chrono::steady_clock::now();
  const auto r = eng::HttpClient::Perform(get, rx);
  EXPECT_EQ(r.result, eng::HttpResult::TimedOut) << r.error;
  EXPECT_EQ(got, 50000u);
  // The wide margin over the 500 ms read timeout tolerates a slow machine, yet still fails if the
  // stall is waited out for long.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(net_http, RefusedConnectionAndUntrustedCertificateFail) {
  eng::HttpRequest get;
  // Relies on nothing listening on port 1 of the loopback address.
  get.url = "http://127.0.0.1:1/";
  EXPECT_EQ(eng::HttpClient::Perform(get).result, eng::HttpResult::Failed);

  // A self-signed certificate must fail verification.
  const fs::path key = dir_.path() / "key.pem", cert = dir_.path() / "cert.pem";
  const std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
      key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  tls.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hi", "text/plain");
  });
  // Binding before the thread starts makes the port known here, so the URL can be built without
  // waiting for the server loop.
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  get.url = "https://127.0.0.1:" + std::to_string(port) + "/";
  get.totalTimeoutMs = 5000;
  const auto r = eng::HttpClient::Perform(get);
  tls.stop();
  // The thread uses `tls` by reference and must end before `tls` is destroyed. Destroying a
  // std::thread that is still joinable would also terminate the process.
  t.join();
  EXPECT_EQ(r.result, eng::HttpResult::Failed);
  // The connection fails during the TLS handshake, before any HTTP status could arrive.
  EXPECT_EQ(r.status, 0);
}

TEST_F(net_http, NonBlockingDeliversHeadBlocksThenDoneOnTheDrainingThread) {
  auto server = StartContentServer(dir_.path() / "root");
  // WebRequests hands its deliveries to this function. Posting them to queue_ is what moves the
  // callbacks onto the thread that calls Drain.
  eng::WebRequests web([this](std::function<void()> f) { queue_.Post(std::move(f)); });
  const auto me = std::this_thread::get_id();
  std::vector<std::string> order;
  std::string body;
  int64_t length = -2;
  bool done = false;
  eng::WebRequestCallbacks cb;
  cb.onResponse = [&](const eng::HttpResponse& h) {
    EXPECT_EQ(std::this_thread::get_id(), me);
    order.push_back("head");
    length = h.contentLength;
  };
  cb.onBlock = [&](std::string_view b) {
    EXPECT_EQ(std::this_thread::get_id(), me);
    // How many blocks the body arrives in can vary, so a run of them is recorded as one entry.
    if (order.back() != "block") order.push_back("block");
    body.append(b);
    return true;
  };
  cb.onDone = [&](const eng::HttpResponse& r) {
    EXPECT_TRUE(r.ok());
    order.push_back("done");
    done = true;
  };
  eng::HttpRequest get;
  get.url = server->base() + "/f.bin";
  // The range is given as a plain header here instead of through rangeFrom; bytes 100 to the end
  // make 299900.
  get.headers = {{"Range", "bytes=100-"}};
  auto req = web.Send(get, cb);
  ASSERT_TRUE(DrainUntil([&] { return done; }));
  EXPECT_EQ(order, (std::vector<std::string>{"head", "block", "done"}));
  EXPECT_EQ(length, 300000 - 100);
  EXPECT_TRUE(body == data_.substr(100));
  EXPECT_TRUE(req->isDone());
}

TEST_F(net_http, UndrainedBlocksStayBoundedAndAbortSilencesTheRequest) {
  // 8 << 20 is 8388608 bytes. The file must stay well above kMaxQueuedBytes + 16384, or the bound
  // checked below would hold without any limit at work.
  WriteRandomFile(dir_.path() / "root" / "big.bin", 8 << 20, 10);
  auto server = StartContentServer(dir_.path() / "root");
  eng::WebRequests web([this](std::function<void()> f) { queue_.Post(std::move(f)); });
  size_t got = 0;
  int calls = 0;
  eng::WebRequestCallbacks cb;
  cb.onBlock = [&](std::string_view b) {
    got += b.size();
    ++calls;
    return true;
  };
  cb.onDone = [&](const eng::HttpResponse&) { ++calls; };
  eng::HttpRequest get;
  get.url = server->base() + "/big.bin";
  auto req = web.Send(get, cb);
  std::this_thread::sleep_for(300ms);  // the transfer runs ahead of a queue nobody drains
  queue_.Drain();                      // runs exactly what had piled up
  EXPECT_GT(got, 0u);
  EXPECT_LE(got, eng::WebRequests::kMaxQueuedBytes + 16384);
  req->Abort();
  // Callbacks run only inside Drain on this thread, so none can slip in between Abort and this
  // reading. The pause that follows gives the transfer time to post something late, which the
  // second Drain would then expose.
  const int before = calls;
  std::this_thread::sleep_for(50ms);
  queue_.Drain();
  EXPECT_EQ(calls, before);  // nothing after Abort, not even onDone
}

TEST_F(net_http, StoppingFromTheBlockReceiverEndsStopped) {
  auto server = StartContentServer(dir_.path() / "root");
  eng::WebRequests web([this](std::function<void()> f) { queue_.Post(std::move(f)); });
  // Starts as Ok so that only a result delivered through onDone can satisfy the last check. Unlike
  // Abort, stopping from the receiver still delivers onDone.
  eng::HttpResult result = eng::HttpResult::Ok;
  bool done = false;
  eng::WebRequestCallbacks cb;
  cb.onBlock = [](std::string_view) { return false; };
  cb.onDone = [&](const eng::HttpResponse& r) {
    result = r.result;
    done = true;
  };
  eng::HttpRequest get;
  get.url = server->base() + "/f.bin";
  auto req = web.Send(get, cb);
  ASSERT_TRUE(DrainUntil([&] { return done; }));
  EXPECT_EQ(result, eng::HttpResult::Stopped);
}

// A receiver that throws must not unwind through libcurl: the request ends Failed, saying why,
// and the next request works.
TEST_F(net_http, AThrowingReceiverFailsTheRequestAndTheNextOneWorks) {
  auto server = StartContentServer(dir_.path() / "root");
  eng::HttpRequest get;
  get.url = server->base() + "/f.bin";
  // Both callbacks are tried, each with a fresh receiver, because the exception can start in the
  // head or in the body.
  for (bool inHead : {true, false}) {
    eng::HttpReceiver rx;
    if (inHead)
      rx.onHead = [](const eng::HttpResponse&) -> bool { throw std::runtime_error("no room"); };
    else
      rx.onBlock = [](std::string_view) -> bool { throw std::runtime_error("no room"); };
    // Declared outside EXPECT_NO_THROW because the macro runs its statement in a scope of its own,
    // and `r` is needed afterwards.
    eng::HttpResponse r;
    EXPECT_NO_THROW(r = eng::HttpClient::Perform(get, rx)) << inHead;
    EXPECT_EQ(r.result, eng::HttpResult::Failed) << inHead;
    EXPECT_NE(r.error.find("no room"), std::string::npos) << r.error;
  }
  EXPECT_TRUE(eng::HttpClient::Perform(get).ok());
}

// A local file answers as a static server with Range support would, so the download paths run
// unchanged on the shipped packages.
TEST_F(net_http, FileUrlsAnswerLikeAStaticServer) {
  const fs::path spaced = dir_.path() / "root" / "love story";
  WriteAll(spaced, data_.substr(0, 5000));
  WriteAll(dir_.path() / "root" / "empty", "");
  const std::string root = "file://" + (dir_.path() / "root").string();
  struct Case {
    const char* name;
    std::string url;
    // -1 stands for no range; 0 is a real offset, as the empty-file cases show.
    int64_t rangeFrom;
    eng::HttpMethod method;
    int status;
    std::string body;
    std::string contentRange;
  };
  // From offset 299000 of 300000 the last 1000 bytes remain, hence 299000-299999. An offset equal
  // to the size is already outside the file and gives 416, but an empty file asked for from byte 0
  // gives a plain 200.
  const std::vector<Case> cases = {
      {"the whole file", root + "/f.bin", -1, eng::HttpMethod::Get, 200, data_, ""},
      {"from an offset", root + "/f.bin", 299000, eng::HttpMethod::Get, 206, data_.substr(299000),
       "bytes 299000-299999/300000"},
      {"from the end", root + "/f.bin", 300000, eng::HttpMethod::Get, 416, "", "bytes */300000"},
      {"past the end", root + "/f.bin", 400000, eng::HttpMethod::Get, 416, "", "bytes */300000"},
      {"the head only", root + "/f.bin", -1, eng::HttpMethod::Head, 200, "", ""},
      {"an escaped space", root + "/love%20story", -1, eng::HttpMethod::Get, 200,
       data_.substr(0, 5000), ""},
      {"an empty file", root + "/empty", -1, eng::HttpMethod::Get, 200, "", ""},
      {"an empty file from byte 0", root + "/empty", 0, eng::HttpMethod::Get, 200, "", ""},
      {"a missing file", root + "/none", -1, eng::HttpMethod::Get, 404, "", ""},
      {"a folder", root, -1, eng::HttpMethod::Get, 404, "", ""},
      {"a relative path", "file://root/f.bin", -1, eng::HttpMethod::Get, 404, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::HttpRequest req;
    req.url = c.url;
    req.rangeFrom = c.rangeFrom;
    req.method = c.method;
    // No case expects -2, so even the empty file's length of 0 passes only if onHead has run.
    int64_t declared = -2;
    eng::HttpReceiver rx;
    rx.onHead = [&](const eng::HttpResponse& head) {
      declared = head.contentLength;
      return true;
    };
    // The receiver sets only onHead, so the body is still collected in the response and can be
    // compared there.
    const eng::HttpResponse r = eng::HttpClient::Perform(req, rx);
    // `result` tells whether the exchange itself worked, so it is Ok for the 404 and 416 cases
    // too; `status` carries the answer.
    EXPECT_EQ(r.result, eng::HttpResult::Ok) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.header("content-range"), c.contentRange);
    // Left out for HEAD, whose declared length need not match its empty body, and for the error
    // answers, whose length is not pinned down here.
    if (c.status < 300 && c.method == eng::HttpMethod::Get)
      EXPECT_EQ(declared, static_cast<int64_t>(c.body.size()));
  }
}

}  // namespace
