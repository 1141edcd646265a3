/*
 * Runs one HTTP GET and, when a save path is given, passes the response head and body blocks to a
 * DownloadHandler that Start creates before sending. When the request ends, the handler's file is
 * either completed or closed, and a failure leaves an error state for callers to poll. Dispose,
 * which the destructor also runs, ends both.
 */
#include "game/net/Downloader.h"

#include "engine/io/Log.h"

namespace vireon {

Downloader::Downloader(std::string task, std::string u, std::string path,
                       CompletedEventHandler completed, ProgressEventHandler progress,
                       ErrorEventHandler error)
    : taskName(std::move(task)),
      url(std::move(u)),
      savePath(std::move(path)),
      onCompleted(std::move(completed)),
      onProgress(std::move(progress)),
      onError(std::move(error)) {
  static uint64_t next = 0;
  serial_ = ++next;
}

Downloader::~Downloader() {
  Dispose();
}

void Downloader::Start(eng::WebRequests& web, int timeout) {
  eng::HttpRequest req;
  req.url = url;
  eng::WebRequestCallbacks cb;
  if (!savePath.empty()) {
    req.totalTimeoutMs = timeout * 1000;
    downloadHandler =
        std::make_unique<DownloadHandler>(taskName, savePath, onCompleted, onProgress, onError);
    // With 1000 bytes already held this asks for "bytes=1000-", with none for "bytes=0-".
    req.headers.emplace_back("range",
                             "bytes=" + std::to_string(downloadHandler->CurrLength()) + "-");
    DownloadHandler* handler = downloadHandler.get();
    cb.onResponse = [handler](const eng::HttpResponse& head) {
      handler->ReceiveResponse(head.status, head.contentLength, head.header("content-range"));
    };
    cb.onBlock = [handler](std::string_view block) { return handler->ReceiveData(block); };
  } else {
    cb.discardBody = true;
  }
  cb.onDone = [this](const eng::HttpResponse& r) {
    done_ = true;
    // 206 answers a range and 200 sends the whole body, but a handler that has failed still turns
    // either into an error.
    const bool statusOk = r.status == 200 || r.status == 206;
    if (r.result == eng::HttpResult::Ok && statusOk &&
        !(downloadHandler && downloadHandler->failed())) {
      if (downloadHandler) downloadHandler->CompleteContent();
      return;
    }
    if (downloadHandler) downloadHandler->Close();
    error_ = true;
    errorText_ = std::string(eng::HttpResultName(r.result)) + " status " + std::to_string(r.status);
    eng::log::Warn("{}: download of {} failed: {}", taskName, url, errorText_);
  };
  request = web.Send(std::move(req), std::move(cb));
}

// Callbacks are cleared first so that teardown reports nothing. The request goes before the
// handler closes, because its callbacks hold a raw pointer to the handler.
void Downloader::Dispose() {
  onCompleted = nullptr;
  onProgress = nullptr;
  onError = nullptr;
  if (downloadHandler) downloadHandler->ClearCallbacks();
  if (request) {
    if (!request->isDone()) request->Abort();
    request.reset();
  }
  if (downloadHandler) downloadHandler->Close();
}

}  // namespace vireon
