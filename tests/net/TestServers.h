#pragma once
// Real HTTP servers on 127.0.0.1 for the network tests: our content server, or nginx when it
// is installed. Each writes one line per request ("GET /f range=bytes=N- status=206").
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

namespace fs = std::filesystem;

/// A fresh folder under the system temp folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class TestServer {
 public:
  virtual ~TestServer();
  /// "http://127.0.0.1:PORT"
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  /// Request lines logged so far (waits briefly for lines still being written).
  std::vector<std::string> Requests() const;
  /// Number of logged requests containing `needle`.
  size_t Count(const std::string& needle) const;
  /// Waits up to `ms` for at least `n` lines containing `needle`.
  bool WaitFor(const std::string& needle, size_t n, int ms = 5000) const;
  void Stop();

 protected:
  pid_t pid_ = -1;
  int port_ = 0;
  fs::path log_;
  bool nginx_ = false;
};

/// Starts a program (args[0] is its path) with standard output and error in `out`; throws
/// when it cannot start. posix_spawn rather than fork: callers may have threads (and TSAN).
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out);

/// Starts tools/content-server over `root` with extra flags; throws when it does not come up.
std::unique_ptr<TestServer> StartContentServer(const fs::path& root,
                                               const std::vector<std::string>& flags = {});
/// Starts nginx over `root` with a configuration of its own in `work`; nullptr when absent.
/// `rate` > 0 limits each response to that many bytes per second.
std::unique_ptr<TestServer> StartNginx(const fs::path& root, const fs::path& work, size_t rate = 0);

/// A server on 127.0.0.1 that answers in raw bytes, so a test can misbehave in ways a real
/// server will not: a body past its declared length, one cut with no length at all, a chunked
/// body without end. Each connection gets one request; the handler writes the whole answer to
/// `fd` (Send returns false once the client has gone) and the connection closes after it.
class RawServer {
 public:
  struct Request {
    std::string method, path;  ///< path with its escapes as sent ("/Vireon2/1.0.3/love%20story")
    std::string range;         ///< the Range header's value, empty when none
  };
  using Handler = std::function<void(const Request& request, int fd)>;
  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// "GET /path range=bytes=N-" per request so far.
  std::vector<std::string> Requests() const;
  size_t Count(const std::string& needle) const;

  static bool Send(int fd, std::string_view bytes);
  /// A whole answer: status line, Content-Length (unless `length` < 0: none), extra header
  /// lines, the body.
  static bool Answer(int fd, int status, std::string_view body, int64_t length = -2,
                     const std::string& extraHeaders = "");
  /// The file under `root` named by the request's path, as a plain static server would answer
  /// it (200, 206 for an open-ended range, 404).
  static void ServeFile(const fs::path& root, const Request& request, int fd);

 private:
  void Loop();
  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

/// Writes `n` pseudo-random bytes (seeded) to `file` and returns them.
std::string WriteRandomFile(const fs::path& file, size_t n, unsigned seed);
std::string ReadAll(const fs::path& file);
void WriteAll(const fs::path& file, const std::string& data);

}  // namespace nettest
