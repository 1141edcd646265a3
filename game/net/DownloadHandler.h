#pragma once
// The body writer of one level download: appends each block of the response to the level's
// ".temp" file as it arrives and, at the end, renames it over the content file. A response
// that is not a success (200, 206) writes nothing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/net/ErrorCode.h"

namespace vireon {

class DownloadHandler {
 public:
  /// Opens (creating) savePath + ".temp" and positions at its end.
  DownloadHandler(std::string taskName, const std::string& savePath,
                  CompletedEventHandler onCompleted, ProgressEventHandler onProgress,
                  ErrorEventHandler onError);
  ~DownloadHandler();
  DownloadHandler(const DownloadHandler&) = delete;
  DownloadHandler& operator=(const DownloadHandler&) = delete;

  /// The response head: its status, declared body length (-1 when none) and Content-Range.
  /// Only a 200, or a 206 whose range starts where the temporary file ends, is written.
  void ReceiveResponse(int status, int64_t length, std::string_view contentRange = {});
  void ReceiveContentLengthHeader(int64_t length);
  /// Appends one block; false refuses it (and stops the request).
  bool ReceiveData(std::string_view block);
  /// The body ended: rename the temporary file over the content file, or report why not.
  void CompleteContent();
  /// Closes the temporary file, if open.
  void Close();
  /// Drops the callbacks (the download was stopped).
  void ClearCallbacks();

  int64_t CurrLength() const { return currLength; }
  int64_t TotalLength() const { return totalLength; }
  /// The response was not a success (or the file could not be written): a failed download.
  bool failed() const { return failed_; }
  const std::string& tempPath() const { return tempPath_; }

  std::string taskName;
  std::string savePath;  ///< "\" turned into "/"

 private:
  std::string tempPath_;
  int64_t currLength = 0;
  int64_t totalLength = 0;
  int64_t contentLength = 0;
  std::FILE* fileStream = nullptr;
  bool failed_ = false;
  CompletedEventHandler onCompleted;
  ProgressEventHandler onProgress;
  ErrorEventHandler onError;
};

}  // namespace vireon
