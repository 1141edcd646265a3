#pragma once
// Non-blocking web requests: each request runs on a worker thread of its own and everything it
// reports is handed to a poster (normally the main-thread queue), so receivers run on the
// thread that drains that queue, in order: response head, blocks, then done.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/net/HttpTypes.h"

namespace eng {

/// Hands an action to the thread that should run it; must keep FIFO order.
using Poster = std::function<void(std::function<void()>)>;

struct WebRequestCallbacks {
  /// Once, before any block: status, headers and declared content length (-1 when unknown).
  std::function<void(const HttpResponse& head)> onResponse;
  /// Each body block in order; return false to stop the request (it then ends Stopped).
  /// When empty, the body is collected into the final response's body.
  std::function<bool(std::string_view block)> onBlock;
  /// Read the body but neither keep nor deliver it (for checks that only want the status).
  bool discardBody = false;
  /// Once, last, with the outcome. Not called after Abort().
  std::function<void(const HttpResponse& result)> onDone;
};

class WebRequest {
 public:
  struct State;
  explicit WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
  /// Dropping the handle aborts the request.
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  /// Stops the transfer; no callback runs after this returns. Call on the draining thread.
  void Abort();
  /// True once onDone has run (or the request was aborted).
  bool isDone() const;

 private:
  std::shared_ptr<State> state_;
};

class WebRequests {
 public:
  /// `post` delivers every callback; typically MainThreadQueue::Post. The poster must outlive
  /// this object; Send, Abort and the destructor belong to the draining thread.
  explicit WebRequests(Poster post);
  /// Cancels every running request and joins its thread; pending callbacks are dropped.
  ~WebRequests();
  WebRequests(const WebRequests&) = delete;
  WebRequests& operator=(const WebRequests&) = delete;

  /// Starts a request. Keep the handle while you want its callbacks.
  std::unique_ptr<WebRequest> Send(HttpRequest request, WebRequestCallbacks callbacks);

  /// Blocks delivered but not yet run on the draining thread may hold at most this many bytes;
  /// beyond that the transfer waits, so memory does not grow with the body.
  static constexpr size_t kMaxQueuedBytes = 1u << 20;

 private:
  struct Job;
  void Reap();

  Poster post_;
  std::mutex mutex_;
  std::list<std::shared_ptr<Job>> jobs_;
};

}  // namespace eng
