#pragma once
// The promotion's small file fetcher: a GET with a 30 s time-out; the body is written to its
// file in pieces of 20480 bytes, one piece per frame (into a temporary name, renamed at the
// end, so a cut-short write never looks like a cached file). Main thread.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {
class WebRequest;
class WebRequests;
}  // namespace eng

namespace vireon {

class PromoFetcher {
 public:
  static constexpr size_t kPiece = 20480;
  static constexpr int kTimeoutMs = 30000;

  PromoFetcher();
  ~PromoFetcher();

  /// Downloads `url` into `file` (its folder is made); `done(ok)` runs once, on the main thread.
  /// Bodies over `maxBytes` fail.
  void Fetch(const std::string& url, const std::filesystem::path& file,
             std::function<void(bool)> done, size_t maxBytes = 8u << 20);
  /// Writes one piece of each finished download; call once per frame.
  void Update();
  /// Downloads not finished yet.
  size_t pending() const { return jobs_.size(); }

 private:
  struct Job;
  std::unique_ptr<eng::WebRequests> web_;
  std::deque<std::shared_ptr<Job>> jobs_;
};

}  // namespace vireon
