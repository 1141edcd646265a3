/*
 * Gives the download tests real HTTP servers to talk to, plus temporary folders and files.
 * ContentServer and Nginx run as child processes started by Spawn; their constructors return only
 * when the server is ready, and later questions about requests are answered by reading the
 * server's log file. RawServer instead runs inside the test process with one thread per
 * connection, so a handler can send exact bytes, and its record of requests is shared between
 * threads under mutex_. Both kinds listen on the loopback address only, on a port found at run
 * time.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace nettest {

namespace {

using namespace std::chrono_literals;

// Binds with port 0, which makes the kernel pick a free port, and reads the choice back with
// getsockname. The socket is closed again because nginx has to bind that port itself.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A file that cannot be opened gives an empty list, so callers can poll a log before its process
// has created it.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ContentServer : public TestServer {
 public:
  ContentServer(const fs::path& root, const std::vector<std::string>& flags, const fs::path& log) {
    log_ = log;
    std::vector<std::string> args = {VIREON_BINARY_DIR
                                     "/tools/content-server/vireon-content-server",
                                     "--root", root.string(), "--port", "0"};
    args.insert(args.end(), flags.begin(), flags.end());
    pid_ = Spawn(args, log_);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto lines = Lines(log_);
      // With "--port 0" the server chooses its port and reports it on the first line of its
      // output: "port 40123" gives 40123. Until that line is there, the loop tries again every 5
      // ms.
      if (!lines.empty() && lines[0].rfind("port ", 0) == 0) {
        port_ = std::stoi(lines[0].substr(5));
        return;
      }
      std::this_thread::sleep_for(5ms);
    }
    // The base destructor also runs when this constructor throws. Stop has reset pid_ by then, so
    // the second call does nothing.
    Stop();
    throw std::runtime_error("content server did not start");
  }
};

class Nginx : public TestServer {
 public:
  Nginx(const fs::path& root, const fs::path& work, size_t rate) {
    // Set before anything can throw, since the base destructor uses it to choose the signal and to
    // decide whether to delete the log.
    nginx_ = true;
    port_ = FreePort();
    log_ = work / "access.log";
    fs::create_directories(work / "tmp");
    const fs::path conf = work / "nginx.conf";
    std::ofstream c(conf);
    // Without daemon and master process, the spawned process is itself the one that serves, so
    // pid_ is the right one to signal and wait for. The log format starts with the method because
    // Requests picks lines by that prefix. A rate of 0 leaves out limit_rate, meaning no limit.
    c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
      << "error_log " << (work / "error.log").string() << ";\n"
      << "pid " << (work / "nginx.pid").string() << ";\n"
      << "events { worker_connections 256; }\n"
      << "http {\n"
      << "  log_format vireon '$request_method $uri range=$http_range status=$status';\n"
      << "  access_log " << log_.string() << " vireon;\n"
      << "  client_body_temp_path " << (work / "tmp").string() << ";\n"
      << "  proxy_temp_path " << (work / "tmp").string() << ";\n"
      << "  fastcgi_temp_path " << (work / "tmp").string() << ";\n"
      << "  uwsgi_temp_path " << (work / "tmp").string() << ";\n"
      << "  scgi_temp_path " << (work / "tmp").string() << ";\n"
      << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string()
      << ";\n    location / { " << (rate ? "limit_rate " + std::to_string(rate) + ";" : "")
      << " }\n  }\n}\n";
    // Flushes the configuration to disk before nginx is started to read it.
    c.close();
    pid_ = Spawn({"/usr/sbin/nginx", "-p", work.string(), "-e", (work / "error.log").string(), "-c",
                  conf.string()},
                 work / "nginx.out");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Accepts(port_)) return;
      std::this_thread::sleep_for(5ms);
    }
    Stop();
    throw std::runtime_error("nginx did not start: " + ReadAll(work / "error.log"));
  }
};

}  // namespace

// Starts args[0], which must be a path since PATH is not searched, with stdout and stderr both
// going to `out`. The open comes before the dup2, so descriptor 2 copies the file and not the old
// stdout. The caller owns the returned process and must wait for it, as Stop does.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so it needs a writable string, and path_ is taken only
  // afterwards.
  std::string tmpl = (fs::temp_directory_path() / "vireon-net-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// The process is stopped first, so nothing writes to the log while it is removed. An nginx log
// stays, because it lies in the work folder the caller passed in.
TestServer::~TestServer() {
  Stop();
  std::error_code ec;
  if (!nginx_) fs::remove(log_, ec);
}

// May be called repeatedly. SIGQUIT is nginx's graceful shutdown; waitpid then blocks until the
// child has gone, so no zombie is left and its files are no longer in use.
void TestServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, nginx_ ? SIGQUIT : SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Reads the whole log anew on each call and keeps only request lines, dropping others such as the
// "port" line.
std::vector<std::string> TestServer::Requests() const {
  auto lines = Lines(log_);
  std::vector<std::string> out;
  for (auto& l : lines)
    if (l.rfind("GET ", 0) == 0 || l.rfind("HEAD ", 0) == 0 || l.rfind("POST ", 0) == 0)
      out.push_back(l);
  return out;
}

// Counts lines, not occurrences, by plain substring: "/f.bin" matches any method, and "GET /f"
// also matches "GET /f.bin".
size_t TestServer::Count(const std::string& needle) const {
  size_t n = 0;
  for (auto& l : Requests())
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

// Waits for at least n matching lines; more also count as success, and n = 0 succeeds at once.
bool TestServer::WaitFor(const std::string& needle, size_t n, int ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (Count(needle) < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::unique_ptr<TestServer> StartContentServer(const fs::path& root,
                                               const std::vector<std::string>& flags) {
  // Process id and serial together keep log names apart, both between test processes running side
  // by side and between servers in one process.
  static int serial = 0;
  const fs::path log = fs::temp_directory_path() / ("vireon-cs-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(serial++) + ".log");
  return std::make_unique<ContentServer>(root, flags, log);
}

// Returns null when nginx is not installed, so the caller must check before use.
std::unique_ptr<TestServer> StartNginx(const fs::path& root, const fs::path& work, size_t rate) {
  if (!fs::exists("/usr/sbin/nginx")) return nullptr;
  return std::make_unique<Nginx>(root, work, rate);
}

// The same seed and size give the same bytes on every run.
std::string WriteRandomFile(const fs::path& file, size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data(n, '\0');
  for (auto& c : data) c = static_cast<char>(rng() & 0xff);
  WriteAll(file, data);
  return data;
}

// A missing file reads as an empty string, the same as an empty file; tests that care must check
// existence separately.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& file, const std::string& data) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace nettest

namespace nettest {

// Listening starts before the thread does, so clients can connect as soon as the constructor
// returns.
RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 64) != 0)
    throw std::runtime_error("raw server: cannot listen");
  socklen_t len = sizeof a;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Loop(); });
}

// The order matters: stop_ is set before shutdown wakes the blocked accept, or Loop would carry
// on. Loop's thread is joined before connections_ is walked, because Loop adds to it.
RawServer::~RawServer() {
  stop_ = true;
  shutdown(listen_, SHUT_RDWR);
  close(listen_);
  thread_.join();
  for (auto& t : connections_) t.join();
}

void RawServer::Loop() {
  for (;;) {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stop_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      std::string head;
      char buf[4096];
      // The head may arrive in several pieces, so reading goes on until the blank line, the
      // client's end, or 64 KiB.
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      Request r;
      std::istringstream lines(head);
      std::string line;
      std::getline(lines, line);
      std::istringstream first(line);
      first >> r.method >> r.path;
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "range") r.range = line.substr(line.find_first_not_of(' ', colon + 1));
      }
      {
        // Recorded before the handler answers, so a test that has seen the answer also finds the
        // request.
        std::lock_guard lock(mutex_);
        requests_.push_back(r.method + " " + r.path + " range=" + r.range);
      }
      if (!r.method.empty()) handler_(r, fd);
      // Ends the answer for the client while still receiving. Closing with unread input could
      // reset the connection and lose bytes the client has not read yet.
      shutdown(fd, SHUT_WR);
      // Let the client read to the end before the socket goes.
      while (recv(fd, buf, sizeof buf, 0) > 0) {
      }
      close(fd);
    });
  }
}

std::vector<std::string> RawServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t RawServer::Count(const std::string& needle) const {
  size_t n = 0;
  for (const auto& r : Requests()) n += r.find(needle) != std::string::npos;
  return n;
}

bool RawServer::Send(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that hung
    // up into a false return instead of a SIGPIPE that would end the test process.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A length of -2 means the body's own size; another negative value omits Content-Length, so the
// close marks the end. A different length is sent as given: 10 with the body "abc" looks like a
// transfer cut off after 3 bytes. Each extra header must bring its own line ending.
bool RawServer::Answer(int fd, int status, std::string_view body, int64_t length,
                       const std::string& extraHeaders) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
  if (length == -2) length = static_cast<int64_t>(body.size());
  if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += extraHeaders + "\r\n";
  return Send(fd, head) && Send(fd, body);
}

void RawServer::ServeFile(const fs::path& root, const Request& request, int fd) {
  std::string path;
  for (size_t i = 0; i < request.path.size(); ++i) {
    // Decodes percent escapes: "%20" becomes a space. An escape cut short at the end of the path
    // is kept as it stands.
    if (request.path[i] == '%' && i + 2 < request.path.size()) {
      path += static_cast<char>(std::stoi(request.path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += request.path[i];
    }
  }
  // The leading slash is dropped because joining an absolute path would replace root.
  const fs::path file = root / path.substr(1);
  if (path.find("..") != std::string::npos || !fs::is_regular_file(file)) {
    Answer(fd, 404, "not found");
    return;
  }
  const std::string all = ReadAll(file);
  size_t from = 0;
  // Only the start of the range is used. For a 1000-byte file, "bytes=300-" sends 700 bytes as
  // "bytes 300-999/1000", while a start of 1000 gets a 416.
  if (std::sscanf(request.range.c_str(), "bytes=%zu-", &from) == 1) {
    if (from >= all.size()) {
      Answer(fd, 416, "", 0, "Content-Range: bytes */" + std::to_string(all.size()) + "\r\n");
      return;
    }
    Answer(fd, 206, std::string_view(all).substr(from), -2,
           "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(all.size() - 1) +
               "/" + std::to_string(all.size()) + "\r\n");
    return;
  }
  // HEAD declares the file's full length but sends no body.
  Answer(fd, request.method == "HEAD" ? 200 : 200, request.method == "HEAD" ? "" : all,
         static_cast<int64_t>(all.size()));
}

}  // namespace nettest
