/*
 * Send starts one worker thread per request, which blocks in HttpClient::Perform and turns what it
 * receives into actions for the poster. Worker, handle and queued actions share one State, so any
 * of them may go first. Control flows back through its flags: cancel ends the transfer, aborted
 * silences actions already queued. Threads are joined by a later Send or by the destructor.
 */
#include "engine/net/WebRequests.h"

#include <atomic>
#include <condition_variable>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"

namespace eng {

struct WebRequest::State {
  WebRequestCallbacks callbacks;
  std::atomic<bool> aborted{false};  // set on the draining thread; posted actions check it
  std::atomic<bool> cancel{false};   // read by the transfer
  std::atomic<bool> done{false};
  bool refused = false;  // a block receiver said stop (draining thread only)
  std::mutex mutex;      // guards queuedBytes with cv
  std::condition_variable cv;
  size_t queuedBytes = 0;
};

namespace {
// Stops callbacks and the transfer, and wakes a transfer waiting for the queue to drain.
void Cancel(WebRequest::State& s) {
  s.aborted = true;
  s.cancel = true;
  // The lock is taken after the flags are set: a worker that has just tested its wait condition
  // still holds the mutex, so the notify cannot fall between its test and its sleep.
  std::lock_guard lock(s.mutex);
  s.cv.notify_all();
}
}  // namespace

struct WebRequests::Job {
  std::shared_ptr<WebRequest::State> state;
  std::thread thread;
  std::atomic<bool> finished{false};
};

WebRequest::~WebRequest() {
  Abort();
}

void WebRequest::Abort() {
  if (state_) Cancel(*state_);
}

bool WebRequest::isDone() const {
  return state_->done || state_->aborted;
}

WebRequests::WebRequests(Poster post) : post_(std::move(post)) {}

WebRequests::~WebRequests() {
  std::list<std::shared_ptr<Job>> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  for (auto& j : jobs) {
    // Must come before the join: a worker waiting for queued blocks to run would otherwise wait
    // forever, since this thread is the one that drains them.
    Cancel(*j->state);
    if (j->thread.joinable()) j->thread.join();
  }
}

void WebRequests::Reap() {
  std::list<std::shared_ptr<Job>> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if ((*it)->finished) {
        finished.push_back(*it);
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& j : finished) j->thread.join();
}

std::unique_ptr<WebRequest> WebRequests::Send(HttpRequest request, WebRequestCallbacks callbacks) {
  Reap();
  auto state = std::make_shared<WebRequest::State>();
  state->callbacks = std::move(callbacks);
  auto job = std::make_shared<Job>();
  job->state = state;
  Poster post = post_;

  // The Job pointer is raw because jobs_, and later the list being joined, keeps the Job alive
  // until its thread ends.
  auto run = [state, post, request = std::move(request), job = job.get()]() {
    HttpReceiver rx;
    rx.onHead = [&](const HttpResponse& head) {
      if (state->callbacks.onResponse)
        post([state, head] {
          if (!state->aborted) state->callbacks.onResponse(head);
        });
      return true;
    };
    // discardBody wins over onBlock; with neither, rx.onBlock stays empty and Perform collects the
    // body.
    if (state->callbacks.discardBody) {
      rx.onBlock = [](std::string_view) { return true; };
    } else if (state->callbacks.onBlock) {
      rx.onBlock = [&](std::string_view block) {
        if (state->cancel) return false;
        {
          std::unique_lock lock(state->mutex);
          state->queuedBytes += block.size();
        }
        post([state, data = std::string(block)] {
          if (!state->aborted && !state->refused && !state->callbacks.onBlock(data)) {
            state->refused = true;
            state->cancel = true;
          }
          // Runs for skipped blocks too, keeping the count balanced.
          std::lock_guard lock(state->mutex);
          state->queuedBytes -= data.size();
          state->cv.notify_all();
        });
        // Back-pressure: the draining thread sets the pace of the transfer.
        std::unique_lock lock(state->mutex);
        // With 16384-byte blocks, 64 queued ones make exactly 1048576 bytes and pass; the 65th
        // waits here until one has run.
        state->cv.wait(lock,
                       [&] { return state->queuedBytes <= kMaxQueuedBytes || state->cancel; });
        return !state->cancel.load();
      };
    }
    HttpResponse result = HttpClient::Perform(request, rx, &state->cancel);
    post([state, result = std::move(result)]() mutable {
      if (state->aborted) return;
      if (state->refused) {
        // Decided on this thread, so it holds even when the body had already arrived whole.
        result.result = HttpResult::Stopped;
        result.error = "stopped by the receiver";
      }
      // Set first, so isDone is already true inside onDone.
      state->done = true;
      if (state->callbacks.onDone) state->callbacks.onDone(result);
    });
    job->finished = true;
  };
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(job);
  }
  job->thread = std::thread(std::move(run));
  return std::make_unique<WebRequest>(state);
}

}  // namespace eng
