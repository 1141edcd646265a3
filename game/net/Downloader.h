#pragma once
// One running level download: a GET of the level's content asking for the bytes after what
// its ".temp" file already holds ("range: bytes=N-"), its body streamed block by block into
// that file by a DownloadHandler, completion by rename. Callbacks run on the thread that
// drains the requests' poster (the main thread).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/WebRequests.h"
#include "game/net/DownloadHandler.h"
#include "game/net/ErrorCode.h"

namespace vireon {

class Downloader {
 public:
  Downloader(std::string taskName, std::string url, std::string savePath,
             CompletedEventHandler onCompleted, ProgressEventHandler onProgress,
             ErrorEventHandler onError);
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  /// Sends the request through `web`, allowed at most `timeout` seconds in all. A temporary
  /// file that already holds `expectedSize` bytes and opens as the level's package completes
  /// at once, without a request (the completion callback runs inside Start).
  void Start(eng::WebRequests& web, int timeout);
  /// Clears the callbacks and aborts the request if it still runs.
  void Dispose();

  /// The request ended with an error status or a network failure (the main panel polls
  /// this every frame).
  bool hasError() const { return error_; }
  /// The request has ended, one way or the other.
  bool isDone() const { return done_; }
  /// Why the request failed, for the log.
  const std::string& errorText() const { return errorText_; }
  /// Bytes in the temporary file so far, and the whole file's size (-1 when not known yet):
  /// the label's percentage, right from the click.
  int64_t heldBytes() const;
  int64_t totalBytes() const;
  /// A number no other downloader of this run has.
  uint64_t serial() const { return serial_; }

  std::string taskName;  ///< lower-case level name
  std::string url;
  std::string savePath;
  int64_t expectedSize = -1;  ///< content file size from the version document, -1 unknown
  std::unique_ptr<eng::WebRequest> request;
  std::unique_ptr<DownloadHandler> downloadHandler;

 private:
  CompletedEventHandler onCompleted;
  ProgressEventHandler onProgress;
  ErrorEventHandler onError;
  bool error_ = false;
  bool done_ = false;
  std::string errorText_;
  uint64_t serial_;
};

}  // namespace vireon
