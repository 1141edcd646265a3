#include "engine/platform/AnalyticsSender.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/net/HttpClient.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

// Bytes read back at a time when looking for the end of the last whole line.
constexpr int64_t kTailPiece = 64 << 10;
// Bytes of the queue read at a time while a batch is gathered.
constexpr int64_t kReadPiece = 64 << 10;

// The size the file keeps once a partial last line (a short write, a power cut) is cut off.
int64_t WholeLines(const fs::path& file, int64_t size) {
  for (int64_t end = size; end > 0;) {
    const int64_t from = std::max<int64_t>(0, end - kTailPiece);
    const auto piece =
        Files::ReadRange(file, static_cast<uint64_t>(from), static_cast<size_t>(end - from));
    if (!piece) return size;  // unreadable: leave it, the sender reports it
    const size_t nl = piece->rfind('\n');
    if (nl != std::string::npos) return from + static_cast<int64_t>(nl) + 1;
    end = from;
  }
  return 0;
}

// The event id of a line, or nullopt when the line is no JSON object with a string "id".
std::optional<std::string> LineId(std::string_view line) {
  const auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto it = j.find("id");
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The ids a 2xx answer lists as rejected; none when the body says nothing readable.
std::set<std::string> RejectedIds(const std::string& body) {
  std::set<std::string> ids;
  const auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object()) return ids;
  const auto it = j.find("rejected");
  if (it == j.end() || !it->is_array()) return ids;
  for (const auto& id : *it)
    if (id.is_string()) ids.insert(id.get<std::string>());
  return ids;
}

// Appends `bytes` to `file`, making its folder first. False if the write fell short; the
// stream is closed by then, so the caller may trim the file.
bool AppendBytes(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << bytes;
  out.flush();
  return static_cast<bool>(out);
}

bool Retryable(int status) {
  return status == 408 || status == 429;
}

}  // namespace

AnalyticsSender::AnalyticsSender(AnalyticsSenderSettings settings)
    : settings_(std::move(settings)) {
  if (settings_.rejectedFile.empty())
    settings_.rejectedFile = settings_.file.parent_path() / "analytics.rejected.jsonl";
  std::error_code ec;
  written_ =
      fs::exists(settings_.file, ec) ? static_cast<int64_t>(fs::file_size(settings_.file, ec)) : 0;
  if (ec) written_ = 0;
  if (written_ > 0) {
    // Appending after a partial line would merge it with the next event.
    const int64_t whole = WholeLines(settings_.file, written_);
    if (whole < written_) {
      fs::resize_file(settings_.file, static_cast<uintmax_t>(whole), ec);
      if (ec) {
        log::Warn("analytics: cannot cut the partial last line of {}: {}", settings_.file.string(),
                  ec.message());
      } else {
        log::Warn("analytics: cut a partial last line of {} bytes from {}", written_ - whole,
                  settings_.file.string());
        written_ = whole;
      }
    }
  }
  if (auto text = Files::ReadFile(settings_.stateFile)) {
    // "OFFSET", "OFFSET REFUSALS" or "OFFSET REFUSALS SERVER_ERRORS".
    std::istringstream in(*text);
    int64_t offset = 0;
    int refusals = 0, serverErrors = 0;
    if (in >> offset) {
      acked_ = offset;
      if (in >> refusals) refusals_ = std::max(0, refusals);
      if (in >> serverErrors) serverErrors_ = std::clamp(serverErrors, 0, refusals_);
    } else {
      log::Warn("analytics: {} is not an offset, sending the file from its start",
                settings_.stateFile.string());
    }
  }
  // A file shorter than what was acknowledged was replaced or compacted: everything is new.
  if (acked_ < 0 || acked_ > written_) acked_ = 0, refusals_ = 0, serverErrors_ = 0;
  if (!settings_.collectorUrl.empty()) thread_ = std::thread([this] { Loop(); });
}

AnalyticsSender::~AnalyticsSender() {
  {
    // Set under the mutex so the worker cannot test its wait condition, miss the notification and
    // then sleep through the shutdown.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AnalyticsSender::Init(const std::string& appName, bool isDebug) {
  log::Info("analytics: {} (debug {}), collector {}", appName, isDebug,
            settings_.collectorUrl.empty() ? "none" : settings_.collectorUrl);
}

void AnalyticsSender::Send(const std::string& jsonLine) {
  std::string line = jsonLine;
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  line += '\n';
  {
    std::lock_guard lock(mutex_);
    if (!AppendBytes(settings_.file, line)) {
      // A short write must not leave half a line for the next event to merge with.
      std::error_code ec;
      fs::resize_file(settings_.file, static_cast<uintmax_t>(written_), ec);
      log::Warn("analytics: cannot append to {}", settings_.file.string());
      return;
    }
    written_ += static_cast<int64_t>(line.size());
  }
  cv_.notify_all();
}

void AnalyticsSender::Flush() {
  {
    std::lock_guard lock(mutex_);
    flushNow_ = true;
  }
  cv_.notify_all();
}

bool AnalyticsSender::WaitSent(int ms) {
  Flush();
  std::unique_lock lock(mutex_);
  // True at once when nothing is unsent. Without a worker acked_ stays put, so unsent lines make
  // this run the full time and return false.
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return acked_ >= written_; });
}

int64_t AnalyticsSender::acknowledged() const {
  std::lock_guard lock(mutex_);
  return acked_;
}

int64_t AnalyticsSender::unsent() const {
  std::lock_guard lock(mutex_);
  return written_ - acked_;
}

void AnalyticsSender::SaveState(int64_t acked, int refusals, int serverErrors) const {
  Files::WriteFileAtomic(
      settings_.stateFile,
      std::to_string(acked) + " " + std::to_string(refusals) + " " + std::to_string(serverErrors));
}

bool AnalyticsSender::Reject(const std::string& lines, const char* why) {
  if (lines.empty()) return true;
  if (!AppendBytes(settings_.rejectedFile, lines)) {
    log::Warn("analytics: cannot append to {}; the batch stays queued",
              settings_.rejectedFile.string());
    return false;
  }
  const int n = static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
  linesRejected_ += n;
  log::Warn("analytics: {} line(s) moved to {} ({})", n, settings_.rejectedFile.string(), why);
  return true;
}

void AnalyticsSender::Acknowledge(int64_t next) {
  // Batches halved after 5xx go back to full size once the failing batch is behind us.
  if (next >= splitEnd_) splitLimit_ = 0, splitEnd_ = 0;
  bool saved = false;
  {
    std::lock_guard lock(mutex_);
    acked_ = next;
    refusals_ = serverErrors_ = 0;
    if (acked_ == written_) {
      // Everything is acknowledged: empty the queue. Under the lock so that no append slips in
      // between the truncation and the state that says offset 0.
      std::error_code ec;
      fs::resize_file(settings_.file, 0, ec);
      if (!ec) {
        acked_ = written_ = 0;
        ++compactions_;
      }
      SaveState(acked_, 0, 0);
      saved = true;
    }
  }
  // Only this thread writes the state, so the usual save needs no lock and Send() never
  // waits for its fsync.
  if (!saved) SaveState(next, 0, 0);
  cv_.notify_all();
}

AnalyticsSender::Outcome AnalyticsSender::SendOnce() {
  int64_t from = 0, upTo = 0;
  {
    std::lock_guard lock(mutex_);
    from = acked_;
    upTo = written_;
  }
  if (from >= upTo) return Outcome::Sent;
  // Bytes below written_ never change while this thread does not compact, so the read needs
  // no lock: Send() on the main thread never waits for it.
  const int64_t unsent = upTo - from;
  size_t maxLines = lineLimit_ ? lineLimit_ : std::max<size_t>(1, settings_.batchLines);
  if (splitLimit_) maxLines = std::min(maxLines, splitLimit_);
  std::string piece;
  // Read in pieces until the batch is whole, so a batch reads little more than it sends.
  const size_t cap = std::max<size_t>(1, settings_.batchBytes);
  size_t end = 0, lines = 0;
  int64_t read = 0;
  bool full = false;
  while (!full && read < unsent) {
    auto more = Files::ReadRange(settings_.file, static_cast<uint64_t>(from + read),
                                 static_cast<size_t>(std::min(unsent - read, kReadPiece)));
    if (!more) {
      log::Warn("analytics: cannot read {}", settings_.file.string());
      return Outcome::Retry;
    }
    if (more->empty()) break;
    read += static_cast<int64_t>(more->size());
    piece += *more;
    while (lines < maxLines) {
      const size_t nl = piece.find('\n', end);
      if (nl == std::string::npos) break;
      // One line longer than a batch goes alone.
      if (lines > 0 && nl + 1 > cap) {
        full = true;
        break;
      }
      end = nl + 1;
      ++lines;
    }
    if (lines >= maxLines || end >= cap) full = true;
  }
  if (lines == 0) {
    log::Warn("analytics: no whole line in {} unsent bytes of {}", unsent, settings_.file.string());
    return Outcome::Retry;
  }
  piece.resize(end);
  const int64_t next = from + static_cast<int64_t>(end);

  // Lines without an id can never be told apart from a resend: they are not sent.
  std::string body, bad;
  std::vector<std::pair<std::string, std::string_view>> sent;  // id, line with its newline
  body.reserve(piece.size());
  for (size_t at = 0; at < piece.size();) {
    const size_t nl = piece.find('\n', at);
    const std::string_view line(piece.data() + at, nl + 1 - at);
    at = nl + 1;
    if (auto id = LineId(line.substr(0, line.size() - 1))) {
      sent.emplace_back(std::move(*id), line);
      body.append(line);
    } else {
      bad.append(line);
    }
  }
  if (body.empty()) {
    if (!Reject(bad, "not an event with an id")) return Outcome::Retry;
    Acknowledge(next);
    return Outcome::Sent;
  }

  HttpRequest req;
  req.url = settings_.collectorUrl;
  req.method = HttpMethod::Post;
  req.body = std::move(body);
  req.headers.push_back({"Content-Type", "application/x-ndjson"});
  req.totalTimeoutMs = settings_.timeoutMs;
  req.followRedirects = false;
  req.maxBodyBytes = 1u << 20;
  const HttpResponse r = HttpClient::Perform(req, {}, &stop_);
  if (r.result != HttpResult::Ok || r.status <= 0) {
    if (!stop_)
      log::Warn("analytics: POST to {} failed ({}); retrying later", settings_.collectorUrl,
                r.error.empty() ? HttpResultName(r.result) : r.error);
    return Outcome::Retry;
  }
  if (r.status >= 200 && r.status < 300) {
    const std::set<std::string> refused = RejectedIds(r.body);
    std::string rejected = bad;
    for (const auto& [id, line] : sent)
      if (refused.count(id)) rejected.append(line);
    std::string why = "refused by the collector";
    if (!bad.empty()) why += "; not an event with an id";
    if (!Reject(rejected, why.c_str())) return Outcome::Retry;
    ++batchesSent_;  // before the acknowledgement wakes a waiter
    Acknowledge(next);
    return Outcome::Sent;
  }
  if (Retryable(r.status)) {
    // Overload and time-outs are about the moment, not the batch: no cap.
    log::Warn("analytics: the collector answered {}; retrying later", r.status);
    return Outcome::Retry;
  }
  if (r.status == 413) {
    if (lines > 1) {
      lineLimit_ = std::max<size_t>(1, lines / 2);
      log::Info("analytics: a batch of {} lines was too large; sending {} at a time", lines,
                lineLimit_);
      return Outcome::Split;
    }
    if (!Reject(piece, "one event larger than the collector takes")) return Outcome::Retry;
    Acknowledge(next);
    return Outcome::Sent;
  }
  // A 5xx may be the batch itself (a store that cannot parse one line answers 500 to the whole
  // batch, as often as it is sent), so it counts toward the cap like a refusal. At the cap a
  // batch of several lines is halved instead of rejected: the lines the store can take still
  // arrive, and only the line it keeps failing reaches the rejected file.
  const bool serverError = r.status >= 500;
  int refusals = 0, serverErrors = 0;
  {
    std::lock_guard lock(mutex_);
    refusals = ++refusals_;
    serverErrors = serverErrors_ += serverError ? 1 : 0;
  }
  const std::string location = r.header("location");
  log::Warn("analytics: the collector answered {}{}; batch of {} lines kept ({} {} of {})",
            r.status, location.empty() ? "" : " (moved to " + location + ", not followed)", lines,
            serverError ? "failure" : "refusal", refusals, settings_.refusedAttempts);
  if (refusals >= settings_.refusedAttempts) {
    // Plain refusals (a wrong address, a 4xx) are about every batch: the batch moves whole.
    // Once 5xx were among them, the batch may hold the line the store cannot take.
    if (serverErrors > 0 && lines > 1) {
      splitLimit_ = std::max<size_t>(1, lines / 2);
      splitEnd_ = std::max(splitEnd_, next);
      {
        std::lock_guard lock(mutex_);
        refusals_ = serverErrors_ = 0;
      }
      SaveState(from, 0, 0);
      log::Info(
          "analytics: the collector failed a batch of {} lines {} times; sending {} at a "
          "time",
          lines, refusals, splitLimit_);
      return Outcome::Split;
    }
    if (!Reject(piece,
                serverErrors > 0 ? "failed by the collector too often" : "refused too often"))
      return Outcome::Refused;
    Acknowledge(next);
    return Outcome::Sent;
  }
  SaveState(from, refusals, serverErrors);
  return Outcome::Refused;
}

void AnalyticsSender::Loop() {
  int retry = settings_.retryMs;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // A burst of new events gathers into one batch; a backlog goes back to back.
      const bool idle = acked_ >= written_;
      cv_.wait(lock, [this] { return stop_ || acked_ < written_; });
      if (stop_) return;
      if (idle)
        cv_.wait_for(lock, std::chrono::milliseconds(settings_.flushDelayMs),
                     [this] { return stop_.load() || flushNow_; });
      if (stop_) return;
      flushNow_ = false;
    }
    const Outcome o = SendOnce();
    if (o == Outcome::Sent || o == Outcome::Split) {
      retry = settings_.retryMs;
      continue;
    }
    ++batchesFailed_;
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(retry),
                 [this] { return stop_.load() || flushNow_; });
    flushNow_ = false;
    retry = std::min(retry * 2, std::max(settings_.retryMs, settings_.maxRetryMs));
  }
}

}  // namespace eng
