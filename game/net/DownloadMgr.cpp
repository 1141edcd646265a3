/*
 * Runs download jobs on worker threads and hands their results back to the thread that calls
 * Update. A job goes from the ready list to a worker; success puts its unit on the completed list,
 * failure gives it a retry time and returns it to the ready list, directly or by way of the error
 * list. Cancelling only sets the unit's isDelete flag, and each stage drops flagged work when it
 * next meets it. One mutex guards the lists; it isn't recursive, so the private helpers that
 * expect it held don't lock, and user callbacks run after it is released.
 */
#include "game/net/DownloadMgr.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <typeinfo>

#include "engine/io/Log.h"
#include "engine/net/NetReachability.h"

namespace vireon {

namespace fs = std::filesystem;

DownloadMgr& DownloadMgr::Instance() {
  // Never destroyed: workers may still be running when static destructors run.
  // libcurl has no per-server connection cap for single transfers, and certificate checks are
  // always on in eng::HttpClient, so there are no process-wide HTTP settings to make here.
  static DownloadMgr* instance = new DownloadMgr();
  return *instance;
}

// An empty function selects the default, so tests can replace the network check, the clock or
// both. The default clock is steady: changes to the wall time neither shorten nor stretch a retry
// wait.
DownloadMgr::DownloadMgr(std::function<bool()> networkActive, std::function<int64_t()> nowMs)
    : _networkActive(networkActive ? std::move(networkActive) : &CheckNetworkActive),
      _nowMs(nowMs ? std::move(nowMs)
                   : [] {
                       return std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                           .count();
                     }),
      _random(std::random_device{}()) {}

// The workers are moved out under the lock but joined without it, because a worker needs that lock
// to record its result and end. The local map keeps each Worker alive until its thread has
// finished.
DownloadMgr::~DownloadMgr() {
  _cancel = true;
  ClearAllDownloads();
  std::map<int, std::unique_ptr<Worker>> workers;
  {
    std::lock_guard lock(_lock);
    workers.swap(_runningList);
  }
  for (auto& [id, w] : workers)
    if (w->thread.joinable()) w->thread.join();
}

// The job never enters the lists, so Update doesn't see it. One run plus at most two more follow
// each other without the retry delay, and an exception ends the attempts at once.
bool DownloadMgr::DownloadSync(const std::shared_ptr<DownloadUnit>& info, std::string* why) {
  if (!info) return false;
  DownloadFileMac job(info, &_cancel);
  try {
    job.Run();
    for (int attempt = 1; attempt < 3 && job.state() != DownloadMacState::Complete; ++attempt)
      job.Run();
    if (job.state() == DownloadMacState::Complete) return true;
    if (why) *why = job.error();
    return false;
  } catch (const std::exception& e) {
    // No portable stack trace in C++20; the exception's type stands in for it.
    eng::log::Error("Error DownloadSync {} {} {} {}", DownloadMacStateName(job.state()), info->name,
                    e.what(), typeid(e).name());
    if (why) *why = e.what();
    return false;
  }
}

void DownloadMgr::DownloadAsync(std::shared_ptr<DownloadUnit> info) {
  if (!info) return;
  {
    std::lock_guard lock(_lock);
    // A second job would be a second writer of the same temporary file.
    if (HoldsUnit(info.get())) {
      eng::log::Info("{}: already queued", info->name);
      return;
    }
    _readyList.push_back(std::make_shared<DownloadFileMac>(std::move(info), &_cancel));
    // At the limit the job just stays queued: a worker that completes its current job takes
    // another, and Update starts new workers as old ones end. Ended workers count until Update
    // reaps them.
    if (_runningList.size() >= MAX_THREAD_COUNT) return;
  }
  StartWorker();
}

void DownloadMgr::DeleteDownload(const std::shared_ptr<DownloadUnit>& info) {
  if (!info) return;
  std::lock_guard lock(_lock);
  info->isDelete = true;
}

void DownloadMgr::ClearAllDownloads() {
  std::lock_guard lock(_lock);
  for (auto& job : _readyList) job->unit().isDelete = true;
  for (auto& [id, w] : _runningList)
    if (w->job) w->job->unit().isDelete = true;
  for (auto& unit : _completeList) unit->isDelete = true;
  for (auto& e : _errorList) e.job->unit().isDelete = true;
}

void DownloadMgr::Update() {
  UpdateComplete();
  UpdateProgress();
  UpdateError();
  UpdateThreads();
}

int64_t DownloadMgr::checkTempLength(const std::string& saveUrl) {
  std::error_code ec;
  const auto n = fs::file_size(saveUrl + ".temp", ec);
  return ec ? 0 : static_cast<int64_t>(n);
}

bool DownloadMgr::checkFileExists(const std::string& saveUrl) {
  std::error_code ec;
  // A folder or a device under the file's name is not a downloaded file.
  return fs::is_regular_file(saveUrl, ec);
}

bool DownloadMgr::CheckNetworkActive() {
  return eng::NetReachability::Get() != eng::Reachability::NotReachable;
}

// Attempt 1 has a base of 1000 ms and waits 500 to 1000; attempt 4 has 8000 and waits 4000 to
// 8000. From attempt 7 the shift gives 64000, cut to 60000, so the wait is 30000 to 60000.
// Clamping the shift to 0..6 keeps large attempt counts from overflowing.
int64_t DownloadMgr::RetryDelayMs(int attempt, double random) {
  const int64_t base = std::min<int64_t>(60000, int64_t(1000) << std::clamp(attempt - 1, 0, 6));
  const double r = std::clamp(random, 0.0, 1.0);
  const int64_t half = base / 2;  // whole milliseconds
  return half + static_cast<int64_t>(r * static_cast<double>(half));
}

void DownloadMgr::ScheduleRetry(DownloadFileMac& job) {
  const double r = std::uniform_real_distribution<double>(0.0, 1.0)(_random);
  job.retryAtMs = _nowMs() + RetryDelayMs(job.tryCount(), r);
}

// Call once per failure: a true answer also records the time, which starts the next kLateReportMs
// interval.
bool DownloadMgr::ReportsFailure(DownloadFileMac& job) {
  const int64_t now = _nowMs();
  const bool report =
      job.IsNeedErrorCall() || (job.tryCount() > 100 && now - job.lastReportMs >= kLateReportMs);
  if (report) job.lastReportMs = now;
  return report;
}

// Units are compared by address, not by path, so two separate units for the same file both count
// as new.
bool DownloadMgr::HoldsUnit(const DownloadUnit* unit) const {
  for (const auto& job : _readyList)
    if (&job->unit() == unit) return true;
  for (const auto& [id, w] : _runningList)
    if (w->job && &w->job->unit() == unit) return true;
  for (const auto& u : _completeList)
    if (u.get() == unit) return true;
  for (const auto& e : _errorList)
    if (&e.job->unit() == unit) return true;
  return false;
}

std::shared_ptr<DownloadFileMac> DownloadMgr::TakeDueJob() {
  const int64_t now = _nowMs();
  for (auto it = _readyList.begin(); it != _readyList.end();) {
    DownloadFileMac& job = **it;
    if (job.unit().isDelete) {
      it = _readyList.erase(it);
      continue;
    }
    bool busy = false;
    // Two units may share a savePath, and so a temporary file. The later one is passed over while
    // a worker holds the first, and jobs behind it can still be taken.
    for (const auto& [id, w] : _runningList)
      busy |= w->job && w->job->unit().savePath == job.unit().savePath;
    if (job.retryAtMs > now || busy) {
      ++it;
      continue;
    }
    std::shared_ptr<DownloadFileMac> taken = std::move(*it);
    _readyList.erase(it);
    return taken;
  }
  return nullptr;
}

// Looks at the time alone, so a deleted job or one whose file is busy counts as well. TakeDueJob
// makes the final choice.
bool DownloadMgr::AnyJobDue() const {
  const int64_t now = _nowMs();
  for (const auto& job : _readyList)
    if (job->retryAtMs <= now) return true;
  return false;
}

size_t DownloadMgr::runningCount() const {
  std::lock_guard lock(_lock);
  return _runningList.size();
}

size_t DownloadMgr::readyCount() const {
  std::lock_guard lock(_lock);
  return _readyList.size();
}

// The Worker is listed before its thread starts, so upkeep can find and join it. The map holds it
// by pointer, which keeps w valid while other entries come and go.
void DownloadMgr::StartWorker() {
  Worker* w = nullptr;
  {
    std::lock_guard lock(_lock);
    auto worker = std::make_unique<Worker>();
    w = worker.get();
    _runningList.emplace(_nextWorkerId++, std::move(worker));
  }
  // Started outside the lock; the thread never touches its own std::thread member.
  w->thread = std::thread([this, w] { WorkerLoop(w); });
}

// A worker goes on to the next due job after a success, but ends after a failure or when nothing
// is due. Waiting out a retry delay therefore takes no thread; upkeep starts a worker when the
// time comes.
void DownloadMgr::WorkerLoop(Worker* w) {
  try {
    for (;;) {
      std::shared_ptr<DownloadFileMac> job;
      {
        std::lock_guard lock(_lock);
        if (_cancel) break;
        // Taking the job and recording it in w->job happen under one lock, so no other worker can
        // see the path as free in between.
        job = TakeDueJob();
        if (!job) break;
        w->job = job;
      }
      job->Run();
      const DownloadMacState st = job->state();
      if (st == DownloadMacState::Complete) {
        std::lock_guard lock(_lock);
        _completeList.push_back(job->unitPtr());
        w->job.reset();
        continue;
      }
      if (st == DownloadMacState::Error) {
        std::lock_guard lock(_lock);
        w->job.reset();
        ScheduleRetry(*job);
        if (ReportsFailure(*job)) {
          // The text is taken first because the next line moves the job away, leaving the pointer
          // null.
          std::string message = job->TakeError();
          _errorList.push_back({std::move(job), std::move(message)});
        } else {
          _readyList.push_back(std::move(job));
        }
        break;
      }
      // Left recorded as this worker's job: upkeep puts it back once the thread has ended.
      eng::log::Error("Error DownloadMacState {} {}", DownloadMacStateName(st), job->unit().name);
      break;
    }
  } catch (...) {
    // The job stays recorded; upkeep requeues it.
  }
  // The last touch of the Worker: once upkeep reads false it joins the thread and destroys the
  // object. The release store pairs with the acquire load in UpdateThreads.
  w->alive.store(false, std::memory_order_release);
}

// Setting isDelete with an exchange both skips cancelled units and marks this one as delivered.
// The final progress call comes before completeFun, and an exception from either is logged without
// holding up the remaining units.
void DownloadMgr::UpdateComplete() {
  std::vector<std::shared_ptr<DownloadUnit>> done;
  {
    std::lock_guard lock(_lock);
    if (_completeList.empty()) return;
    done.swap(_completeList);
  }
  for (auto& unit : done) {
    {
      std::lock_guard lock(_lock);
      if (unit->isDelete.exchange(true)) continue;  // reported once
    }
    try {
      if (unit->progressFun) unit->progressFun(*unit, unit->size, unit->size);
      if (unit->completeFun) unit->completeFun(*unit);
    } catch (const std::exception& e) {
      eng::log::Error("UpdateComplete {}", e.what());
    }
  }
}

void DownloadMgr::UpdateProgress() {
  // Shared pointers are copied under the lock, so a job stays alive for its callback even if its
  // worker finishes meanwhile.
  std::vector<std::shared_ptr<DownloadFileMac>> jobs;
  {
    std::lock_guard lock(_lock);
    if (_runningList.empty()) return;
    for (auto& [id, w] : _runningList)
      if (w->job) jobs.push_back(w->job);
  }
  for (auto& job : jobs) {
    DownloadUnit& u = job->unit();
    if (u.isDelete || !u.progressFun) continue;
    const int32_t all = job->allSize();
    const int32_t cur = job->curSize();
    // The (size, size) call is made once, by completion delivery.
    if (all <= 0 || cur >= all) continue;
    u.progressFun(u, cur, all);
  }
}

void DownloadMgr::UpdateError() {
  std::vector<ErrorReport> errors;
  {
    std::lock_guard lock(_lock);
    if (_errorList.empty()) return;
    errors.swap(_errorList);
  }
  for (auto& e : errors) {
    DownloadUnit& u = e.job->unit();
    try {
      if (!u.isDelete && u.errorFun) u.errorFun(u, e.message);
    } catch (const std::exception& ex) {
      eng::log::Error("UpdateError {}", ex.what());
    }
    // Back in the queue only now (see ErrorReport); a unit deleted meanwhile is dropped.
    std::lock_guard lock(_lock);
    // The flag is read after the handler has run, so a handler that calls DeleteDownload prevents
    // the next attempt.
    if (!u.isDelete) _readyList.push_back(std::move(e.job));
  }
}

void DownloadMgr::UpdateThreads() {
  std::vector<std::unique_ptr<Worker>> ended;
  size_t running = 0;
  bool waiting = false;
  {
    std::lock_guard lock(_lock);
    if (_readyList.empty() && _runningList.empty()) return;
    for (auto it = _runningList.begin(); it != _runningList.end();) {
      if (it->second->alive.load(std::memory_order_acquire)) {
        ++it;
        continue;
      }
      // A job still recorded on an ended worker means Run threw or stopped in a state other than
      // Complete or Error.
      if (it->second->job) {
        // Paced like a failure: a job that keeps ending this way is not rerun every frame.
        ScheduleRetry(*it->second->job);
        _readyList.push_back(std::move(it->second->job));
      }
      ended.push_back(std::move(it->second));
      it = _runningList.erase(it);
    }
    running = _runningList.size();
    waiting = AnyJobDue();
  }
  // Joined outside the lock; these threads have already cleared alive, so the wait is short.
  for (auto& w : ended) w->thread.join();
  // Starts at most one worker per call, so a backlog gains threads over successive frames. While
  // the network is down due jobs stay queued and use up no attempts.
  if (waiting && running < MAX_THREAD_COUNT && _networkActive()) StartWorker();
}

}  // namespace vireon
