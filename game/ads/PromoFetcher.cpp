/*
 * Downloads files in two stages. Fetch sends the request, and its callback only stores the body or
 * the failure in the Job; Update, called per frame, then writes the body piece by piece to a
 * ".part" file and renames it. A job leaves the queue just before its done callback runs.
 */
#include "game/ads/PromoFetcher.h"

#include <fstream>

#include "engine/io/Log.h"
#include "engine/net/WebRequests.h"
#include "engine/platform/MainThreadQueue.h"

namespace vireon {
namespace fs = std::filesystem;

// One download. The request callback sets received, failed and body, and Update does the rest;
// temp stays empty until the file is first opened, which tells the clean-up whether there is
// anything to remove.
struct PromoFetcher::Job {
  std::string url;
  fs::path file, temp;
  std::function<void(bool)> done;
  std::unique_ptr<eng::WebRequest> request;
  bool received = false;
  bool failed = false;
  std::string body;
  size_t written = 0;
  std::ofstream out;
};

PromoFetcher::PromoFetcher()
    : web_(std::make_unique<eng::WebRequests>(
          [](std::function<void()> f) { eng::MainThreadQueue::Shared().Post(std::move(f)); })) {}

PromoFetcher::~PromoFetcher() {
  for (auto& j : jobs_) {
    // Closed first because Windows does not delete an open file.
    if (j->out.is_open()) j->out.close();
    std::error_code ec;
    if (!j->temp.empty()) fs::remove(j->temp, ec);
  }
}

void PromoFetcher::Fetch(const std::string& url, const fs::path& file,
                         std::function<void(bool)> done, size_t maxBytes) {
  auto job = std::make_shared<Job>();
  job->url = url;
  job->file = file;
  job->done = std::move(done);
  eng::HttpRequest req;
  req.url = url;
  req.totalTimeoutMs = kTimeoutMs;
  req.maxBodyBytes = maxBytes;
  eng::WebRequestCallbacks cb;
  // The callback does not keep the job alive, so a reply after the fetcher is gone finds nothing
  // and returns.
  std::weak_ptr<Job> weak = job;
  cb.onDone = [weak](const eng::HttpResponse& r) {
    auto j = weak.lock();
    if (!j) return;
    // Set for failures too, as Update passes over a job until it is true.
    j->received = true;
    if (!r.ok()) {
      const std::string why = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
      eng::log::Info("down fail:{}   {}", j->url, why);
      j->failed = true;
      return;
    }
    j->body = r.body;
  };
  job->request = web_->Send(std::move(req), std::move(cb));
  jobs_.push_back(std::move(job));
}

void PromoFetcher::Update() {
  for (size_t i = 0; i < jobs_.size();) {
    // This copy keeps the job alive after it is erased below, when done is still to be called.
    auto j = jobs_[i];
    if (!j->received) {
      ++i;
      continue;
    }
    bool finished = j->failed;
    bool ok = false;
    if (!j->failed) {
      if (!j->out.is_open()) {
        std::error_code ec;
        fs::create_directories(j->file.parent_path(), ec);
        j->temp = j->file;
        j->temp += ".part";
        j->out.open(j->temp, std::ios::binary | std::ios::trunc);
        if (!j->out) {
          eng::log::Warn("promotion: cannot write {}", j->temp.string());
          finished = true;
        }
      }
      if (!finished) {
        // A body of 50000 bytes takes three calls: 20480, 20480 and 9040. An empty body finishes
        // in the first.
        const size_t n = std::min(kPiece, j->body.size() - j->written);
        j->out.write(j->body.data() + j->written, static_cast<std::streamsize>(n));
        j->written += n;
        if (!j->out) {
          eng::log::Warn("promotion: cannot write {}", j->temp.string());
          finished = true;
        } else if (j->written >= j->body.size()) {
          // Closing writes out what is buffered before the file gets its final name.
          j->out.close();
          std::error_code ec;
          fs::rename(j->temp, j->file, ec);
          if (ec) eng::log::Warn("promotion: cannot keep {}: {}", j->file.string(), ec.message());
          ok = !ec;
          finished = true;
        }
      }
    }
    if (!finished) {
      ++i;
      continue;
    }
    if (j->out.is_open()) j->out.close();
    std::error_code ec;
    if (!ok && !j->temp.empty()) fs::remove(j->temp, ec);
    // Erased before done runs, so done may call Fetch without upsetting the loop. The index stays,
    // as the next job has moved into this place.
    jobs_.erase(jobs_.begin() + static_cast<long>(i));
    if (j->done) j->done(ok);
  }
}

}  // namespace vireon
