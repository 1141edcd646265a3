#pragma once
// Plain request and response records shared by the blocking client and the non-blocking requests.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class HttpMethod { Get, Head, Post };

struct HttpRequest {
  std::string url;                      ///< absolute http:// or https:// URL
  HttpMethod method = HttpMethod::Get;  ///< GET, HEAD or POST
  std::string body;  ///< POST only: the request body, sent as is (set a Content-Type header)
  std::vector<std::pair<std::string, std::string>> headers;  ///< extra request headers
  int64_t rangeFrom = -1;           ///< >= 0 asks for the open-ended range "bytes=N-"
  int requestTimeoutMs = 0;         ///< longest wait for the response headers (0: none)
  int readTimeoutMs = 0;            ///< longest silence while the body streams (0: none)
  int totalTimeoutMs = 0;           ///< cap on the whole exchange (0: none)
  size_t blockSize = 16384;         ///< bytes per body block handed to the receiver
  size_t maxBodyBytes = 64u << 20;  ///< cap when the body is collected into memory
  /// Follows up to 5 redirects. A POST never does: libcurl would turn it into a GET and a 2xx
  /// there would look like an acknowledgement; its 3xx is the answer.
  bool followRedirects = true;
};

enum class HttpResult {
  Ok,         ///< the exchange finished; look at status
  Stopped,    ///< the receiver asked to stop (headers or a block refused)
  Cancelled,  ///< the caller's cancel flag was raised
  TimedOut,   ///< request, read or total time-out
  Failed,     ///< connection, TLS, protocol or file-size failure, or a body cut short
};

const char* HttpResultName(HttpResult r);

struct HttpResponse {
  HttpResult result = HttpResult::Failed;
  int status = 0;              ///< final HTTP status, 0 when none arrived
  int64_t contentLength = -1;  ///< declared Content-Length of the body, -1 when not declared
  std::vector<std::pair<std::string, std::string>> headers;  ///< names lower-cased
  std::string body;   ///< the body, only when no block receiver was given
  std::string error;  ///< human-readable reason when result is not Ok

  /// True when the exchange finished with a status below 400.
  bool ok() const { return result == HttpResult::Ok && status > 0 && status < 400; }
  /// Value of the last header of that (lower-case) name, empty when absent.
  std::string header(std::string_view lowerName) const;
};

}  // namespace eng
