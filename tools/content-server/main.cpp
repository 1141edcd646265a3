// Development content server: serves one folder over HTTP on 127.0.0.1 with GET, HEAD and
// open-ended Range, and can misbehave on purpose so the download code meets real faults.
//
//   vireon-content-server --root DIR --port N [--drop-after BYTES] [--ignore-range]
//                         [--status CODE] [--stall-after BYTES] [--rate BYTES_PER_S] [--drip MS]
//                         [--collector FILE] [--collect-faults LIST] [--collect-delay MS]
//                         [--collect-limit BYTES] [--collect-poison TEXT] [--collect-down MS]
//                         (--help)
//
// With --collector, POST /collect takes analytics events as JSON lines and appends each new
// one to FILE; an event whose "id" the file already holds is dropped (a client resending a
// batch whose answer it lost), so every event is kept once. An event with an id but no string
// "event" is refused: the answer names it, {"accepted":N,"duplicates":N,"bad":N,
// "rejected":["id",...]}. A body over --collect-limit bytes (1 MiB) answers 413.
// --collect-faults "404x3,302,500" answers the first POSTs with these statuses instead, in
// order (a 302 points at /moved, which takes anything with a 200 and keeps nothing);
// --collect-delay keeps a batch, then waits before answering (a client killed meanwhile);
// --collect-poison answers 500 to every batch that holds TEXT and keeps none of it, as a store
// that cannot parse one line of a batch does; --collect-down answers 404 to every POST for its
// first MS milliseconds, as a host whose collector is not up yet.
//
// Prints "port N" once listening (useful with --port 0), then one line per request:
//   "GET /path range=bytes=N- status=206"
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path root;
  int port = 8080;
  long long dropAfter = -1;   // close the connection after this many body bytes of a response
  bool ignoreRange = false;   // answer Range requests with the whole file (200)
  int status = 0;             // answer every request with this status
  long long stallAfter = -1;  // stop sending (connection kept open) after this many body bytes
  long long rate = 0;         // body bytes per second per response, 0 = unlimited
  long long dripMs = 0;       // send the body one byte every this many ms (never silent long)
  fs::path collector;         // analytics events received at POST /collect, JSON lines
  std::string collectFaults;  // statuses for the first POSTs: "404x3,302,500"
  long long collectDelayMs = 0;
  long long collectLimit = 1 << 20;
  std::string collectPoison;    // a batch holding this is answered 500, none of it kept
  long long collectDownMs = 0;  // 404 to every POST this long after the start
};

// "404x3,302" as {404, 404, 404, 302}; nullopt when malformed.
std::optional<std::vector<int>> ParseFaults(const std::string& text) {
  std::vector<int> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    const auto x = item.find('x');
    try {
      const int status = std::stoi(item.substr(0, x));
      const int times = x == std::string::npos ? 1 : std::stoi(item.substr(x + 1));
      if (status < 100 || status > 599 || times < 1 || times > 100000) return std::nullopt;
      out.insert(out.end(), static_cast<size_t>(times), status);
    } catch (...) {
      return std::nullopt;
    }
  }
  return out;
}

// The analytics collector: appends events it has not seen (by "id") to its file.
class Collector {
 public:
  explicit Collector(fs::path file) : file_(std::move(file)) {
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("id") && j["id"].is_string())
        ids_.insert(j["id"].get<std::string>());
    }
  }
  // The answer's body; counts accepted, duplicate and unreadable lines.
  std::string Take(const std::string& body) {
    std::lock_guard lock(mutex_);
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    int accepted = 0, duplicates = 0, bad = 0;
    nlohmann::json rejected = nlohmann::json::array();
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) {
        ++bad;
        continue;
      }
      const auto ev = j.find("event");
      if (ev == j.end() || !ev->is_string()) {
        rejected.push_back(j["id"]);
        continue;
      }
      if (!ids_.insert(j["id"].get<std::string>()).second) {
        ++duplicates;
        continue;
      }
      out << j.dump() << '\n';
      ++accepted;
    }
    out.flush();
    return nlohmann::json{{"accepted", accepted},
                          {"duplicates", duplicates},
                          {"bad", bad},
                          {"rejected", std::move(rejected)}}
        .dump();
  }

 private:
  fs::path file_;
  std::mutex mutex_;
  std::set<std::string> ids_;
};

std::mutex g_out;

void LogLine(const std::string& line) {
  std::lock_guard lock(g_out);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The file for a request path, or nullopt when it would leave the root or is not a file.
std::optional<fs::path> Resolve(const fs::path& root, const std::string& urlPath) {
  if (urlPath.empty() || urlPath[0] != '/') return std::nullopt;
  if (urlPath.find('\0') != std::string::npos || urlPath.find('\\') != std::string::npos)
    return std::nullopt;
  const fs::path rel = fs::path(urlPath.substr(1)).lexically_normal();
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(root / rel, ec);
  if (ec) return std::nullopt;
  // Symbolic links are followed by canonicalisation, so this also refuses links out of the root.
  const auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (r != root.end()) return std::nullopt;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  return full;
}

}  // namespace

static int Run(int argc, char** argv) {
  Options o;
  CLI::App app{
      "Development content server: serves one folder over HTTP on 127.0.0.1 with GET, "
      "HEAD and open-ended Range, and can misbehave on purpose. Prints \"port N\" once "
      "listening, then one line per request.",
      "vireon-content-server"};
  app.set_version_flag("--version", "vireon-content-server " VIREON_VERSION);
  app.add_option("--root", o.root, "Folder to serve")->required()->check(CLI::ExistingDirectory);
  app.add_option("--port", o.port, "Port on 127.0.0.1 (0: any free port)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  app.add_option("--drop-after", o.dropAfter,
                 "Close the connection after this many body bytes of a response")
      ->type_name("BYTES")
      ->check(CLI::Range(0LL, std::numeric_limits<long long>::max()));
  app.add_flag("--ignore-range", o.ignoreRange, "Answer Range requests with the whole file (200)");
  app.add_option("--status", o.status, "Answer every request with this status")
      ->type_name("CODE")
      ->check(CLI::Range(100, 599));
  app.add_option("--stall-after", o.stallAfter,
                 "Stop sending (connection kept open) after this many body bytes")
      ->type_name("BYTES")
      ->check(CLI::Range(0LL, std::numeric_limits<long long>::max()));
  app.add_option("--rate", o.rate, "Body bytes per second per response (0: unlimited)")
      ->type_name("BYTES_PER_S")
      ->check(CLI::Range(0LL, std::numeric_limits<long long>::max()));
  app.add_option("--drip", o.dripMs, "Send each body one byte every this many ms")
      ->type_name("MS")
      ->check(CLI::Range(0LL, std::numeric_limits<long long>::max()));
  app.add_option("--collector", o.collector,
                 "Append analytics events POSTed to /collect to this file (JSON lines)")
      ->type_name("FILE");
  app.add_option("--collect-faults", o.collectFaults,
                 "Answer the first POSTs to /collect with these statuses, e.g. 404x3,302,500")
      ->type_name("LIST");
  app.add_option("--collect-delay", o.collectDelayMs,
                 "Keep a batch, then wait this many ms before answering")
      ->type_name("MS")
      ->check(CLI::Range(0LL, 600000LL));
  app.add_option("--collect-limit", o.collectLimit, "Largest batch taken; larger ones get 413")
      ->type_name("BYTES")
      ->check(CLI::Range(1LL, std::numeric_limits<long long>::max()));
  app.add_option("--collect-down", o.collectDownMs,
                 "Answer 404 to every POST for this many ms after the start")
      ->type_name("MS")
      ->check(CLI::Range(0LL, 86400000LL));
  app.add_option("--collect-poison", o.collectPoison,
                 "Answer 500 to every batch that holds this text, keeping none of it")
      ->type_name("TEXT");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // help and version: 0; usage errors: 2
  }
  o.root = fs::canonical(o.root);
  const auto faults = ParseFaults(o.collectFaults);
  if (!faults) {
    std::fprintf(stderr, "--collect-faults: expected STATUS[xTIMES],...\n");
    return 2;
  }

  httplib::Server server;
  // Enough handler threads for a full set of download workers at once.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };

  auto handler = [&o](const httplib::Request& req, httplib::Response& res) {
    const std::string range = req.get_header_value("Range");
    auto finish = [&](int status) {
      LogLine(req.method + " " + req.path + " range=" + (range.empty() ? "-" : range) +
              " status=" + std::to_string(status));
    };
    if (o.status) {
      res.status = o.status;
      res.set_content("error\n", "text/plain");
      finish(o.status);
      return;
    }
    const auto file = Resolve(o.root, req.path);
    if (!file) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      finish(404);
      return;
    }
    const auto size = static_cast<size_t>(fs::file_size(*file));
    if (size == 0) {
      // A provider of no bytes would go out without a length, as a body cut short looks.
      const_cast<httplib::Request&>(req).ranges.clear();
      res.status = 200;
      res.set_content(std::string(), "application/octet-stream");
      finish(200);
      return;
    }
    if (o.ignoreRange) {
      // The handler may not drop the parsed ranges any other way; the Request is the server's
      // own non-const object, so this is a plain write.
      const_cast<httplib::Request&>(req).ranges.clear();
    }
    auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
    struct Sent {
      long long bytes = 0;
      std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };
    auto sent = std::make_shared<Sent>();
    const Options opts = o;
    // The server slices the provider for Range requests and sets 206 and Content-Range.
    res.set_content_provider(
        size, "application/octet-stream",
        [in, sent, opts](size_t offset, size_t length, httplib::DataSink& sink) {
          char buf[16384];
          size_t want = std::min(length, sizeof buf);
          if (opts.dropAfter >= 0) {
            if (sent->bytes >= opts.dropAfter) return false;  // closes the connection
            want = std::min<size_t>(want, opts.dropAfter - sent->bytes);
          }
          if (opts.stallAfter >= 0 && sent->bytes >= opts.stallAfter) {
            // Hold the connection open and silent until the client gives up.
            for (int i = 0; i < 600 && sink.is_writable(); ++i)
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
          }
          if (opts.stallAfter >= 0) want = std::min<size_t>(want, opts.stallAfter - sent->bytes);
          if (opts.dripMs > 0) {
            want = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(opts.dripMs));
            if (!sink.is_writable()) return false;
          }
          in->seekg(static_cast<std::streamoff>(offset));
          in->read(buf, static_cast<std::streamsize>(want));
          const auto got = static_cast<size_t>(in->gcount());
          if (got == 0) return false;
          if (!sink.write(buf, got)) return false;
          sent->bytes += static_cast<long long>(got);
          if (opts.rate > 0) {
            const auto due =
                sent->start + std::chrono::microseconds(sent->bytes * 1000000 / opts.rate);
            std::this_thread::sleep_until(due);
          }
          return true;
        });
    finish(!req.ranges.empty() ? 206 : 200);
  };
  // Where a 302 fault points: takes anything and keeps nothing, as a wrong host would.
  auto moved = [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("{}", "application/json");
    LogLine(req.method + " " + req.path + " status=200");
  };
  server.Post("/moved", moved);
  server.Get("/moved", moved);

  server.Get(".*", handler);
  std::unique_ptr<Collector> collector;
  if (!o.collector.empty()) collector = std::make_unique<Collector>(o.collector);
  std::mutex faultMutex;
  size_t nextFault = 0;
  const auto started = std::chrono::steady_clock::now();
  server.Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    int status = 200;
    int fault = 0;
    const bool down =
        std::chrono::steady_clock::now() - started < std::chrono::milliseconds(o.collectDownMs);
    if (down) {
      res.status = 404;
      res.set_content("no collector yet\n", "text/plain");
      LogLine("POST " + req.path + " bytes=" + std::to_string(req.body.size()) + " status=404");
      return;
    }
    {
      std::lock_guard lock(faultMutex);
      if (nextFault < faults->size()) fault = (*faults)[nextFault++];
    }
    if (o.status || fault) {
      status = fault ? fault : o.status;
      if (status >= 300 && status < 400) res.set_header("Location", "/moved");
      res.set_content("error\n", "text/plain");
    } else if (!collector) {
      status = 404;
      res.set_content("no collector\n", "text/plain");
    } else if (!o.collectPoison.empty() && req.body.find(o.collectPoison) != std::string::npos) {
      status = 500;
      res.set_content("cannot parse the batch\n", "text/plain");
    } else if (static_cast<long long>(req.body.size()) > o.collectLimit) {
      status = 413;
      res.set_content("batch too large\n", "text/plain");
    } else {
      res.set_content(collector->Take(req.body), "application/json");
      if (o.collectDelayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(o.collectDelayMs));
    }
    res.status = status;
    LogLine("POST " + req.path + " bytes=" + std::to_string(req.body.size()) +
            " status=" + std::to_string(status));
  });

  int port = o.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "cannot bind 127.0.0.1:%d\n", port);
    return 1;
  }
  LogLine("port " + std::to_string(port));
  return server.listen_after_bind() ? 0 : 1;
}

int main(int argc, char** argv) {
  // A file system or network error nobody expected: one line and a failure, not a terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", "vireon-content-server", e.what());
    return 1;
  }
}
