/*
 * Queues events in an append-only file and has one worker thread POST them in order. Send appends
 * and advances written_; the worker sends bytes between acked_ and written_, then moves acked_ up.
 * One mutex guards both offsets, and one condition variable wakes both the worker and callers of
 * WaitSent.
 */
#include "engine/platform/AnalyticsSender.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/net/HttpClient.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

// How much of the unsent queue one batch reads first: far more than a batch of events.
constexpr int64_t kReadPiece = int64_t(1) << 20;

}  // namespace

AnalyticsSender::AnalyticsSender(AnalyticsSenderSettings settings)
    : settings_(std::move(settings)) {
  std::error_code ec;
  written_ =
      fs::exists(settings_.file, ec) ? static_cast<int64_t>(fs::file_size(settings_.file, ec)) : 0;
  if (ec) written_ = 0;
  if (auto text = Files::ReadFile(settings_.stateFile)) {
    try {
      acked_ = std::stoll(*text);
    } catch (...) {
      log::Warn("analytics: {} is not an offset, sending the file from its start",
                settings_.stateFile.string());
      acked_ = 0;
    }
  }
  // A file shorter than what was acknowledged was replaced: everything in it is new.
  if (acked_ < 0 || acked_ > written_) acked_ = 0;
  // Started last, since Loop reads the offsets set above. With no collector URL there is no
  // worker, and the file only grows.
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
  // A newline marks the end of a record when SendOnce cuts batches, so one inside the event would
  // split it in two.
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  line += '\n';
  {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(settings_.file.parent_path(), ec);
    std::ofstream out(settings_.file, std::ios::app | std::ios::binary);
    out << line;
    out.flush();
    if (!out) {
      log::Warn("analytics: cannot append to {}", settings_.file.string());
      return;
    }
    // Counted only after a successful flush, so the worker never looks for bytes that are not in
    // the file yet.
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

void AnalyticsSender::SaveOffset(int64_t offset) {
  Files::WriteFileAtomic(settings_.stateFile, std::to_string(offset));
}

bool AnalyticsSender::SendOnce() {
  int64_t from = 0, upTo = 0;
  std::string body;
  {
    std::lock_guard lock(mutex_);
    from = acked_;
    upTo = written_;
    if (from >= upTo) return true;
    // Appends happen under this lock, so the file holds whole lines up to written_.
    // Whole lines only, at most batchLines of them; a piece that ends inside its first line is
    // read again twice as long.
    const int64_t unsent = upTo - from;
    size_t end = 0, lines = 0;
    std::optional<std::string> pending;
    // With 3 MiB unsent and a first line of 1.5 MiB, the 1 MiB read finds no newline and the 2 MiB
    // read does. The min keeps a doubled read within the unsent bytes.
    for (int64_t want = std::min<int64_t>(unsent, kReadPiece); lines == 0; want *= 2) {
      pending = Files::ReadRange(settings_.file, static_cast<uint64_t>(from),
                                 static_cast<size_t>(std::min(want, unsent)));
      while (pending && lines < settings_.batchLines) {
        const size_t nl = pending->find('\n', end);
        if (nl == std::string::npos) break;
        end = nl + 1;
        ++lines;
      }
      if (!pending || want >= unsent) break;
    }
    if (lines == 0) {
      log::Warn("analytics: cannot read {}", settings_.file.string());
      return false;
    }
    body = pending->substr(0, end);
  }
  // The lock is released before the POST, so Send can go on appending while the network is slow.
  HttpRequest req;
  req.url = settings_.collectorUrl;
  req.method = HttpMethod::Post;
  req.body = body;
  req.headers.push_back({"Content-Type", "application/x-ndjson"});
  req.totalTimeoutMs = settings_.timeoutMs;
  const HttpResponse r = HttpClient::Perform(req, {}, &stop_);
  // A refused batch counts as handled, otherwise one bad batch would block everything behind it.
  // Timeout (408) and rate limit (429) answers are left out because the same bytes may succeed
  // later.
  const bool rejected = r.result == HttpResult::Ok && r.status >= 400 && r.status < 500 &&
                        r.status != 408 && r.status != 429;
  if (!r.ok() && !rejected) {
    ++batchesFailed_;
    return false;
  }
  if (rejected)
    log::Warn("analytics: the collector refused a batch of {} bytes (status {}); skipped",
              body.size(), r.status);
  // The offset moves by the bytes sent, not up to written_, which may have grown meanwhile: from
  // 100 with a 250-byte body gives 350.
  const int64_t next = from + static_cast<int64_t>(body.size());
  // Written before acked_ changes, so the save has been tried by the time WaitSent reports
  // success.
  SaveOffset(next);
  {
    std::lock_guard lock(mutex_);
    acked_ = next;
  }
  ++batchesSent_;
  cv_.notify_all();
  return true;
}

void AnalyticsSender::Loop() {
  int retry = settings_.retryMs;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || acked_ < written_; });
      if (stop_) return;
      // Let a burst of events gather into one batch.
      cv_.wait_for(lock, std::chrono::milliseconds(settings_.flushDelayMs),
                   [this] { return stop_.load() || flushNow_; });
      if (stop_) return;
      flushNow_ = false;
    }
    // A backlog of 120 lines leaves as 50, 50 and 20 at the default batch size, with the flush
    // delay before each.
    if (SendOnce()) {
      retry = settings_.retryMs;
      continue;
    }
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(retry),
                 [this] { return stop_.load() || flushNow_; });
    flushNow_ = false;
    // From 2000 ms the waits run 2, 4, 8, 16, 32 and then 60 seconds. A flush cuts one wait short
    // but does not reset the growth; a sent batch does.
    retry = std::min(retry * 2, 60000);
  }
}

}  // namespace eng
