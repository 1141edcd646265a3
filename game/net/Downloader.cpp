/*
 * Turns one download into a web request and judges how it ended. Start either completes from the
 * temporary file or sends the request, whose head and blocks go to the DownloadHandler. The end
 * callback sets done_ and then either lets the handler complete the file or records error_ with
 * its text. Dispose takes it all down and also serves as the destructor.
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
  // Without a savePath there is no handler: the body is discarded and only the final result and
  // status count.
  if (!savePath.empty()) {
    req.totalTimeoutMs = timeout * 1000;
    downloadHandler = std::make_unique<DownloadHandler>(taskName, savePath, onCompleted, onProgress,
                                                        onError, expectedSize);
    // The known size decides: a temporary file that holds it is checked, not resumed.
    if (downloadHandler->wholeOnDisk() && downloadHandler->CompleteFromDisk()) {
      done_ = true;
      return;
    }
    // With 4096 bytes held this asks for "bytes=4096-"; with none, "bytes=0-" asks for the whole
    // file.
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
    DownloadHandler* h = downloadHandler.get();
    // Our own refusals (the cap, a size that contradicts the version document) end here, not
    // as network errors: the temporary file goes and the error callback says why.
    if (h && !h->failed() && h->refused()) {
      h->CompleteContent();
      return;
    }
    // A 416 means the range starts past the end of the file, so it passes only when the handler
    // has nothing more to fetch.
    const bool statusOk =
        r.status == 200 || r.status == 206 || (r.status == 416 && h && h->nothingMore());
    if (r.result == eng::HttpResult::Ok && statusOk && !(h && h->failed())) {
      if (h) h->CompleteContent();
      return;
    }
    if (h) h->Close();
    error_ = true;
    errorText_ = std::string(eng::HttpResultName(r.result)) + " status " + std::to_string(r.status);
    eng::log::Warn("{}: download of {} failed: {}", taskName, url, errorText_);
  };
  request = web.Send(std::move(req), std::move(cb));
}

int64_t Downloader::heldBytes() const {
  return downloadHandler ? downloadHandler->CurrLength() : 0;
}

int64_t Downloader::totalBytes() const {
  if (downloadHandler && downloadHandler->TotalLength() > 0) return downloadHandler->TotalLength();
  return expectedSize;
}

void Downloader::Dispose() {
  // The handler was given these callbacks too, so both sets are cleared before Abort and Close can
  // set off a report. The request goes before the handler is closed because its callbacks hold a
  // raw pointer to that handler.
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
