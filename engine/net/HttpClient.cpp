#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/io/Ascii.h"
#include "engine/io/Log.h"

namespace eng {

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

std::string HttpResponse::header(std::string_view lowerName) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (it->first == lowerName) return it->second;
  return {};
}

namespace {

using Clock = std::chrono::steady_clock;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool Follows(const HttpRequest& r) {
  return r.followRedirects && r.method != HttpMethod::Post;
}

struct Exchange {
  const HttpRequest* request = nullptr;
  const HttpReceiver* receiver = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  HttpResponse response;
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

  bool Cancelled() {
    if (cancel && cancel->load(std::memory_order_relaxed)) cancelled = true;
    return cancelled;
  }
};

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  const size_t len = size * n;
  std::string_view line(data, len);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (after a 1xx or a followed redirect): forget the previous headers.
    x.response.headers.clear();
    x.response.contentLength = -1;
    const auto sp = line.find(' ');
    x.response.status =
        sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    return len;
  }
  if (Trim(line).empty()) {
    const int st = x.response.status;
    const bool informational = st >= 100 && st < 200;
    const bool redirect =
        Follows(*x.request) && st >= 300 && st < 400 && !x.response.header("location").empty();
    if (informational || redirect || x.headDone) return len;
    x.headDone = true;
    x.lastData = Clock::now();
    if (x.receiver->onHead && !x.Receive([&] { return x.receiver->onHead(x.response); })) {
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
    x.response.contentLength = (end && *end == '\0' && v >= 0) ? v : -1;
  }
  x.response.headers.emplace_back(name, std::move(value));
  return len;
}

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
    const bool bad = ch <= 0x20 || ch >= 0x7f || std::strchr("\"<>\\^`{|}", ch) != nullptr;
    if (!bad) {
      out += char(ch);
      continue;
    }
    out += '%';
    out += hex[ch >> 4];
    out += hex[ch & 15];
  }
  return out;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& x = *static_cast<Exchange*>(user);
  if (x.Cancelled()) return 1;
  const auto now = Clock::now();
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  const HttpRequest& r = *x.request;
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

}  // namespace

HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpReceiver& receiver,
                                 const std::atomic<bool>* cancel) {
  GlobalInit();
  Exchange x;
  x.request = &request;
  x.receiver = &receiver;
  x.cancel = cancel;
  x.start = x.lastData = Clock::now();

  CURL* c = curl_easy_init();
  if (!c) {
    x.response.error = "curl_easy_init failed";
    return x.response;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const auto& [k, v] : request.headers)
    headers = curl_slist_append(headers, (k + ": " + v).c_str());

  const std::string url = EscapeUrl(request.url);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Vireon/0.1");
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, Follows(request) ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Never relaxed: a certificate that fails the chain or host-name check fails the request.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE,
                   static_cast<long>(std::clamp<size_t>(request.blockSize, 1024, 1 << 20)));
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (request.method == HttpMethod::Head) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (request.method == HttpMethod::Post) {
    // The body stays alive in `request` for the whole perform.
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  std::string range;
  if (request.rangeFrom >= 0) {
    range = std::to_string(request.rangeFrom) + "-";
    curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
  }
  if (request.requestTimeoutMs > 0)
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.requestTimeoutMs));
  if (request.totalTimeoutMs > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
    x.response.status = static_cast<int>(status);

  HttpResponse& r = x.response;
  bool headStopped = false;
  if (code == CURLE_OK && !x.headDone && receiver.onHead) {
    // A response without a blank-line callback (unusual); still give the receiver its head.
    x.headDone = true;
    headStopped = !x.Receive([&] { return receiver.onHead(r); });
  }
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
    r.result = HttpResult::TimedOut;
    r.error = std::string("timed out: ") + (errbuf[0] ? errbuf : curl_easy_strerror(code));
  } else if (x.bodyTooLarge) {
    r.result = HttpResult::Failed;
    r.error = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
  } else {
    r.result = HttpResult::Failed;
    r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
    // Say it in words a player's bug report can carry: refused is not the same as offline.
    if (code == CURLE_COULDNT_CONNECT) r.error = "connection refused: " + r.error;
    if (code == CURLE_COULDNT_RESOLVE_HOST) r.error = "host not found: " + r.error;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return r;
}

}  // namespace eng
