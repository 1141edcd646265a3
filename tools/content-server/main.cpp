// Development content server: serves one folder over HTTP on 127.0.0.1 with GET, HEAD and
// open-ended Range, and can misbehave on purpose so the download code meets real faults.
//
//   vireon-content-server --root DIR --port N [--drop-after BYTES] [--ignore-range]
//                         [--status CODE] [--stall-after BYTES] [--rate BYTES_PER_S]
//                         [--drip MS]
//
// Prints "port N" once listening (useful with --port 0), then one line per request:
//   "GET /path range=bytes=N- status=206"
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
};

std::mutex g_out;

void LogLine(const std::string& line) {
  std::lock_guard lock(g_out);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: vireon-content-server --root DIR --port N [--drop-after BYTES] "
               "[--ignore-range] [--status CODE] [--stall-after BYTES] [--rate BYTES_PER_S] "
               "[--drip MS]\n");
  return 2;
}

std::optional<long long> Number(const char* s) {
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (!end || *end != '\0' || v < 0) return std::nullopt;
  return v;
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

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--ignore-range") {
      o.ignoreRange = true;
      continue;
    }
    const char* v = value();
    if (!v) return Usage();
    std::optional<long long> n;
    if (a == "--root") {
      o.root = v;
      continue;
    }
    n = Number(v);
    if (!n) return Usage();
    if (a == "--port" && *n <= 65535)
      o.port = static_cast<int>(*n);
    else if (a == "--drop-after")
      o.dropAfter = *n;
    else if (a == "--status" && *n >= 100 && *n <= 599)
      o.status = static_cast<int>(*n);
    else if (a == "--stall-after")
      o.stallAfter = *n;
    else if (a == "--rate")
      o.rate = *n;
    else if (a == "--drip")
      o.dripMs = *n;
    else
      return Usage();
  }
  std::error_code ec;
  if (o.root.empty() || !fs::is_directory(o.root, ec)) return Usage();
  o.root = fs::canonical(o.root);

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
  server.Get(".*", handler);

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
