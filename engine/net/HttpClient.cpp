/*
 * Runs one HTTP exchange per call on the calling thread, through libcurl or, for a file URL, by
 * reading the local file. Perform hands the address of one Exchange to three libcurl callbacks:
 * OnHeader gathers status and headers, OnWrite delivers or collects the body, and OnProgress
 * watches the time-outs. A callback can only tell libcurl to abort, so it first leaves the reason
 * in the Exchange; after the transfer Perform turns those marks and the curl code into an
 * HttpResult. PerformFile keeps the same receiver contract with its own read loop and no Exchange.
 */
#include "engine/net/HttpClient.h"

#include "engine/net/CurlLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/io/Ascii.h"
#include "engine/io/Log.h"

namespace eng {

// The switch has no default, so a compiler can warn when a new result lacks a name; "?" is left
// for values outside the enum.
const char* HttpResultName(HttpResult r) {
  switch (r) {
    case HttpResult::Ok:
      return "Ok";
    case HttpResult::Stopped:
      return "Stopped";
    case HttpResult::Cancelled:
      return "Cancelled";
    case HttpResult::TimedOut:
      return "TimedOut";
    case HttpResult::Failed:
      return "Failed";
  }
  return "?";
}

// Repeated headers are all kept in arrival order, so searching from the back finds the last one.
// The comparison is exact and relies on stored names being lower-case, as OnHeader makes them.
std::string HttpResponse::header(std::string_view lowerName) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (it->first == lowerName) return it->second;
  return {};
}

namespace {

using Clock = std::chrono::steady_clock;

// Also strips the CR LF that ends each header line, which is how OnHeader recognises the blank
// line closing a header block. The casts matter because isspace is undefined for negative char
// values.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Used both to set libcurl's redirect option and to decide in OnHeader whether a 3xx is an
// intermediate answer. The two must agree, or the receiver would get the head of a redirect or
// miss the final one.
bool Follows(const HttpRequest& r) {
  return r.followRedirects && r.method != HttpMethod::Post;
}

// State of one transfer, living on Perform's stack. The pointers are borrowed from Perform's
// arguments and stay valid because the transfer ends before Perform returns.
struct Exchange {
  const HttpRequest* request = nullptr;
  const HttpReceiver* receiver = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  HttpResponse response;
  // Set once the final response's headers are complete. It moves OnProgress from the request
  // time-out to the read time-out and keeps onHead from being called twice.
  bool headDone = false;
  bool stopped = false;
  bool cancelled = false;
  bool bodyTooLarge = false;
  std::string receiverError;  // the receiver threw: the transfer ends Failed with this
  std::string timeoutReason;
  Clock::time_point start;
  Clock::time_point lastData;
  int64_t received = 0;

  // Runs a receiver callback. An exception must never unwind through libcurl's C frames:
  // it is caught here and ends the transfer.
  template <class F>
  bool Receive(F&& call) {
    try {
      return call();
    } catch (const std::exception& e) {
      receiverError = e.what();
    } catch (...) {
      receiverError = "unknown exception";
    }
    return false;
  }

  // Remembers a raised flag, so the result is still Cancelled if the caller lowers it before
  // Perform looks. Relaxed order is enough because no other data is passed along with the flag.
  bool Cancelled() {
    if (cancel && cancel->load(std::memory_order_relaxed)) cancelled = true;
    return cancelled;
  }
};

// Called by libcurl once per header line, status lines and the closing blank line included.
// Returning anything but `len` makes libcurl abort the transfer.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  const size_t len = size * n;
  std::string_view line(data, len);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (after a 1xx or a followed redirect): forget the previous headers.
    x.response.headers.clear();
    x.response.contentLength = -1;
    // For "HTTP/1.1 404 Not Found" the first space is at index 8, so the three characters from
    // index 9 give 404. A line without a space gives status 0.
    const auto sp = line.find(' ');
    x.response.status =
        sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    return len;
  }
  if (Trim(line).empty()) {
    // A 1xx or a redirect about to be followed is not the final answer, so onHead waits for the
    // next header block. A 3xx without a Location header cannot be followed and is delivered as
    // final. With headDone already set, the blank line belongs to trailers after the body.
    const int st = x.response.status;
    const bool informational = st >= 100 && st < 200;
    const bool redirect =
        Follows(*x.request) && st >= 300 && st < 400 && !x.response.header("location").empty();
    if (informational || redirect || x.headDone) return len;
    x.headDone = true;
    // The silence clock starts here, so time spent waiting for the headers does not count against
    // the read time-out.
    x.lastData = Clock::now();
    if (x.receiver->onHead && !x.Receive([&] { return x.receiver->onHead(x.response); })) {
      // Receive returns false for a refusal and for an exception alike; receiverError tells them
      // apart.
      x.stopped = x.receiverError.empty();
      return 0;
    }
    return len;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return len;
  const std::string name = Ascii::Lower(line.substr(0, colon));
  std::string value = Trim(line.substr(colon + 1));
  if (name == "content-length") {
    char* end = nullptr;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    // Trailing text such as "12x" or a negative number makes the length count as undeclared.
    x.response.contentLength = (end && *end == '\0' && v >= 0) ? v : -1;
  }
  x.response.headers.emplace_back(name, std::move(value));
  return len;
}

// Called for each piece of body. Returning 0 for a non-empty block aborts the transfer, and the
// flag set just before tells Perform why.
size_t OnWrite(char* data, size_t size, size_t n, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  const size_t len = size * n;
  if (x.Cancelled()) return 0;
  x.received += static_cast<int64_t>(len);
  if (x.receiver->onBlock) {
    if (!x.Receive([&] { return x.receiver->onBlock(std::string_view(data, len)); })) {
      x.stopped = x.receiverError.empty();
      return 0;
    }
  } else {
    // Checked before appending, so the collected body never grows past the cap; a body of exactly
    // maxBodyBytes still passes.
    if (x.response.body.size() + len > x.request->maxBodyBytes) {
      x.bodyTooLarge = true;
      return 0;
    }
    x.response.body.append(data, len);
  }
  // Measured after the receiver returns, so time it spends (e.g. back-pressure) is not silence.
  x.lastData = Clock::now();
  return len;
}

// Level names hold spaces ("Love Story") and a typed URL may too: bytes a URL may not carry
// are percent-encoded, as a browser does; everything else (escapes already there, the
// reserved characters) is left as written.
std::string EscapeUrl(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char ch : url) {
    // The percent sign is not in the list, so an existing "%20" is not escaped again. A NUL byte
    // is caught by the first test and never reaches strchr, which would match it against the
    // list's terminator.
    const bool bad = ch <= 0x20 || ch >= 0x7f || std::strchr("\"<>\\^`{|}", ch) != nullptr;
    if (!bad) {
      out += char(ch);
      continue;
    }
    out += '%';
    // High half first, then low: a space, 0x20, becomes "%20", and the two UTF-8 bytes C3 A9
    // become "%C3%A9".
    out += hex[ch >> 4];
    out += hex[ch & 15];
  }
  return out;
}

// Called by libcurl regularly, also while no data arrives, so it can end an exchange that has gone
// silent. A non-zero return aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& x = *static_cast<Exchange*>(user);
  if (x.Cancelled()) return 1;
  const auto now = Clock::now();
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  const HttpRequest& r = *x.request;
  // Measured from the start of the exchange, so redirects share one allowance: headDone stays
  // false until the final head.
  if (!x.headDone && r.requestTimeoutMs > 0 && ms(now - x.start) > r.requestTimeoutMs) {
    x.timeoutReason = "no response within " + std::to_string(r.requestTimeoutMs) + " ms";
    return 1;
  }
  if (x.headDone && r.readTimeoutMs > 0 && ms(now - x.lastData) > r.readTimeoutMs) {
    x.timeoutReason = "no data for " + std::to_string(r.readTimeoutMs) + " ms";
    return 1;
  }
  return 0;
}

// The path of a "file:///abs/path" (or "file://localhost/abs/path") URL, its escapes
// decoded; empty when the URL names no absolute local path.
std::string LocalPath(std::string_view url) {
  std::string_view rest = url.substr(7);
  // Removes nine of the ten characters, leaving the slash that begins the absolute path.
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with("/")) return {};
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    // Query and fragment are cut before decoding, so an escaped "%3F" remains part of the file
    // name while a plain "?" ends it.
    if (c == '?' || c == '#') break;
    // Both digits must exist and be hexadecimal; otherwise the percent sign is copied as it
    // stands. "/a%20b" gives "/a b", while "/a%2" stays unchanged.
    if (c == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
      i += 2;
      continue;
    }
    out += c;
  }
  // A decoded NUL would cut the path short of what was asked.
  if (out.find('\0') != std::string::npos) return {};
  return out;
}

// A local file answered as a static HTTP server with Range support answers, so the download
// paths and all their checks run unchanged on the shipped packages: 200 or 206 with
// Content-Length and Content-Range, 416 for a range at or past the end, 404 for anything that
// is not a regular file.
HttpResponse PerformFile(const HttpRequest& request, const HttpReceiver& receiver,
                         const std::atomic<bool>* cancel) {
  HttpResponse r;
  const auto start = Clock::now();
  const std::string path = LocalPath(request.url);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int64_t size = regular ? static_cast<int64_t>(st.st_size) : 0;
  // A negative rangeFrom means no range was asked for, so reading starts at 0; the tests below use
  // the original value to tell that from a range starting at 0.
  const int64_t from = std::max<int64_t>(request.rangeFrom, 0);
  r.result = HttpResult::Ok;
  if (!regular) {
    r.status = 404;
    r.contentLength = 0;
  } else if (request.rangeFrom >= 0 && from >= size && size > 0) {
    r.status = 416;
    r.contentLength = 0;
    r.headers.emplace_back("content-range", "bytes */" + std::to_string(size));
  } else {
    // An empty file has no range to send: the whole of it, no bytes.
    r.status = request.rangeFrom >= 0 && size > 0 ? 206 : 200;
    r.contentLength = size - std::min(from, size);
    if (r.status == 206)
      r.headers.emplace_back("content-range", "bytes " + std::to_string(from) + "-" +
                                                  std::to_string(size - 1) + "/" +
                                                  std::to_string(size));
  }
  r.headers.emplace_back("content-length", std::to_string(r.contentLength));
  r.headers.emplace_back("accept-ranges", "bytes");
  // Closes the descriptor and sets the outcome; each return below goes through it so that the
  // descriptor is not leaked.
  auto finish = [&](HttpResult result, std::string error) {
    if (fd >= 0) ::close(fd);
    r.result = result;
    r.error = std::move(error);
    return r;
  };
  try {
    if (receiver.onHead && !receiver.onHead(r))
      return finish(HttpResult::Stopped, "stopped by the receiver");
  } catch (const std::exception& e) {
    return finish(HttpResult::Failed, std::string("the receiver failed: ") + e.what());
  }
  // A 404 or 416 is a finished exchange, so the result is Ok and the caller must look at the
  // status. Neither these nor a HEAD request reach the read loop.
  if (request.method == HttpMethod::Head || r.status >= 300) return finish(HttpResult::Ok, {});
  // The lower bound matters: a blockSize of 0 would make pread return 0, which the loop takes for
  // the end of the file.
  std::string block(std::clamp<size_t>(request.blockSize, 1024, 1 << 20), '\0');
  int64_t at = from;
  // The size was taken when the file was opened, so bytes appended during the read are not sent
  // and the body matches the declared length.
  while (at < size) {
    if (cancel && cancel->load(std::memory_order_relaxed))
      return finish(HttpResult::Cancelled, "cancelled");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (request.totalTimeoutMs > 0 && ms.count() > request.totalTimeoutMs)
      return finish(HttpResult::TimedOut, "timed out: the file was not read within " +
                                              std::to_string(request.totalTimeoutMs) + " ms");
    const ssize_t n = ::pread(fd, block.data(),
                              std::min<int64_t>(static_cast<int64_t>(block.size()), size - at), at);
    // A signal interrupted the read before any data came; the same offset is tried again after the
    // cancel and time checks.
    if (n < 0 && errno == EINTR) continue;
    // A file cut short while read ends like a body cut short: the caller sees fewer bytes.
    if (n <= 0)
      return finish(HttpResult::Failed,
                    n < 0 ? std::string("cannot read ") + path + ": " + std::strerror(errno)
                          : "the file ended early: " + path);
    // pread may return less than asked, so the offset moves by what was really read.
    at += n;
    const std::string_view part(block.data(), static_cast<size_t>(n));
    try {
      if (receiver.onBlock) {
        if (!receiver.onBlock(part)) return finish(HttpResult::Stopped, "stopped by the receiver");
      } else if (r.body.size() + part.size() > request.maxBodyBytes) {
        return finish(HttpResult::Failed,
                      "body larger than " + std::to_string(request.maxBodyBytes) + " bytes");
      } else {
        r.body.append(part);
      }
    } catch (const std::exception& e) {
      return finish(HttpResult::Failed, std::string("the receiver failed: ") + e.what());
    }
  }
  return finish(HttpResult::Ok, {});
}

}  // namespace

bool HttpClient::IsFileUrl(std::string_view url) {
  return url.size() > 7 && Ascii::Lower(url.substr(0, 7)) == "file://";
}

HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpReceiver& receiver,
                                 const std::atomic<bool>* cancel) {
  // Comes before CurlLibrary::Get, so local files work without loading libcurl.
  if (IsFileUrl(request.url)) return PerformFile(request, receiver, cancel);
  const CurlLibrary* api = CurlLibrary::Get();
  Exchange x;
  x.request = &request;
  x.receiver = &receiver;
  x.cancel = cancel;
  x.start = x.lastData = Clock::now();

  CURL* c = api ? api->easy_init() : nullptr;
  if (!api) {
    // The result needs no setting here, since a new HttpResponse starts as Failed.
    x.response.error = "the network library (libcurl) could not be loaded";
    return x.response;
  }
  if (!c) {
    x.response.error = "curl_easy_init failed";
    return x.response;
  }
  // libcurl writes its detailed message here, so the buffer must outlive the handle. It starts
  // empty, which lets the code below fall back to easy_strerror.
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const auto& [k, v] : request.headers) {
    std::string line = k;
    line += ": ";
    line += v;
    headers = api->slist_append(headers, line.c_str());
  }

  const std::string url = EscapeUrl(request.url);
  api->easy_setopt(c, CURLOPT_URL, url.c_str());
  api->easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  // Keeps libcurl from using signals for its time-outs, which would be unsafe in a process with
  // several threads.
  api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(c, CURLOPT_USERAGENT, "Vireon/0.1");
  api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Limits redirects as well, so a server cannot send the client on to another scheme such as file
  // or ftp.
  api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, Follows(request) ? 1L : 0L);
  api->easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Never relaxed: a certificate that fails the chain or host-name check fails the request.
  api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  api->easy_setopt(c, CURLOPT_BUFFERSIZE,
                   static_cast<long>(std::clamp<size_t>(request.blockSize, 1024, 1 << 20)));
  // libcurl keeps only the pointer to this list, so it is freed after the transfer, not here.
  if (headers) api->easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (request.method == HttpMethod::Head) api->easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (request.method == HttpMethod::Post) {
    // The body stays alive in `request` for the whole perform.
    api->easy_setopt(c, CURLOPT_POST, 1L);
    api->easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    // The explicit size lets a body hold NUL bytes; without it libcurl would measure the body with
    // strlen.
    api->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  std::string range;
  if (request.rangeFrom >= 0) {
    range = std::to_string(request.rangeFrom) + "-";
    api->easy_setopt(c, CURLOPT_RANGE, range.c_str());
  }
  // Limits the connection phase only; OnProgress applies the same figure to the whole wait for the
  // headers.
  if (request.requestTimeoutMs > 0)
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.requestTimeoutMs));
  if (request.totalTimeoutMs > 0)
    api->easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
  api->easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  api->easy_setopt(c, CURLOPT_HEADERDATA, &x);
  api->easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnWrite);
  api->easy_setopt(c, CURLOPT_WRITEDATA, &x);
  api->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  api->easy_setopt(c, CURLOPT_XFERINFODATA, &x);
  // Progress reports are off by default, and without this OnProgress would never run.
  api->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = api->easy_perform(c);
  long status = 0;
  // libcurl's own code replaces the one parsed in OnHeader; 0 means it has none, and the parsed
  // value stays.
  if (api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
    x.response.status = static_cast<int>(status);

  HttpResponse& r = x.response;
  bool headStopped = false;
  if (code == CURLE_OK && !x.headDone && receiver.onHead) {
    // A response without a blank-line callback (unusual); still give the receiver its head.
    x.headDone = true;
    headStopped = !x.Receive([&] { return receiver.onHead(r); });
  }
  // Order matters from here on. An aborting callback gives only a general curl error, so the marks
  // in the Exchange are read before the code is used as the reason. The receiver's exception comes
  // first because the late onHead call above can throw even when the transfer succeeded.
  if (!x.receiverError.empty()) {
    r.result = HttpResult::Failed;
    r.error = "the receiver failed: " + x.receiverError;
    log::Warn("{}: {}", request.url, r.error);
  } else if (code == CURLE_OK) {
    r.result = headStopped ? HttpResult::Stopped : HttpResult::Ok;
  } else if (x.cancelled) {
    r.result = HttpResult::Cancelled;
    r.error = "cancelled";
  } else if (x.stopped) {
    r.result = HttpResult::Stopped;
    r.error = "stopped by the receiver";
  } else if (!x.timeoutReason.empty()) {
    r.result = HttpResult::TimedOut;
    r.error = "timed out: " + x.timeoutReason;
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    // Reached when libcurl's own connect or total limit ran out, as opposed to the limits
    // OnProgress measures.
    r.result = HttpResult::TimedOut;
    r.error = std::string("timed out: ") + (errbuf[0] ? errbuf : api->easy_strerror(code));
  } else if (x.bodyTooLarge) {
    r.result = HttpResult::Failed;
    r.error = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
  } else {
    r.result = HttpResult::Failed;
    r.error = errbuf[0] ? errbuf : api->easy_strerror(code);
    // Say it in words a player's bug report can carry: refused is not the same as offline.
    if (code == CURLE_COULDNT_CONNECT) r.error = "connection refused: " + r.error;
    if (code == CURLE_COULDNT_RESOLVE_HOST) r.error = "host not found: " + r.error;
  }
  // Released only now because the error texts above may still come from the handle's buffer and
  // the transfer used the list. A null list is accepted.
  api->slist_free_all(headers);
  api->easy_cleanup(c);
  return r;
}

}  // namespace eng
