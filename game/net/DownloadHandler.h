#pragma once
// The body writer of one level download: appends each block of the response to the level's
// ".temp" file as it arrives and, at the end, checks the file (its size, then opened as the
// level's package) and only then renames it over the content file. A response that is not a
// success (200, 206) writes nothing; one past the size cap leaves no file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/net/ErrorCode.h"

namespace vireon {

class DownloadHandler {
 public:
  /// Opens (creating) savePath + ".temp" and positions at its end. `expectedSize` is the
  /// content file's size when known (the version document's "bundleLength"), else -1; a
  /// temporary file longer than it is started over.
  DownloadHandler(std::string taskName, const std::string& savePath,
                  CompletedEventHandler onCompleted, ProgressEventHandler onProgress,
                  ErrorEventHandler onError, int64_t expectedSize = -1);
  ~DownloadHandler();
  DownloadHandler(const DownloadHandler&) = delete;
  DownloadHandler& operator=(const DownloadHandler&) = delete;

  /// The response head: its status, declared body length (-1 when none) and Content-Range.
  /// Only a 200, or a 206 whose range starts where the temporary file ends, is written; a 416
  /// (or an empty 206) says the temporary file already holds everything.
  void ReceiveResponse(int status, int64_t length, std::string_view contentRange = {});
  void ReceiveContentLengthHeader(int64_t length);
  /// Appends one block; false refuses it (and stops the request).
  bool ReceiveData(std::string_view block);
  /// The body ended: check the temporary file and rename it over the content file, or report
  /// why not.
  void CompleteContent();
  /// The temporary file holds the known size already: checks it and, when it is the level's
  /// package, completes without a request (true). One that fails is emptied (false): the
  /// download starts over.
  bool CompleteFromDisk();
  /// The request failed for a reason of our own (the cap): the temporary file goes, the error
  /// callback says why.
  void FailAndDiscard();
  /// Closes the temporary file, if open.
  void Close();
  /// Drops the callbacks (the download was stopped).
  void ClearCallbacks();

  int64_t CurrLength() const { return currLength; }
  int64_t TotalLength() const { return totalLength; }
  int64_t expectedSize() const { return expectedSize_; }
  /// Most bytes this download may hold: the known size, else DownloadManager::kMaxLevelBytes.
  int64_t cap() const { return cap_; }
  /// The response was not a success (or the file could not be written): a failed download.
  bool failed() const { return failed_; }
  /// The response went past the cap or contradicts the known size: FailAndDiscard.
  bool refused() const { return !refusal_.empty(); }
  /// The server has nothing past the temporary file's end (416 or an empty 206).
  bool nothingMore() const { return nothingMore_; }
  /// The temporary file is exactly the known size.
  bool wholeOnDisk() const { return expectedSize_ >= 0 && currLength == expectedSize_; }
  const std::string& tempPath() const { return tempPath_; }

  std::string taskName;
  std::string savePath;  ///< "\" turned into "/"

 private:
  // Checks the closed temporary file and renames it into place (true), or reports why not.
  bool Finish(int64_t size);
  void Restart(const char* why);

  std::string tempPath_;
  int64_t currLength = 0;
  int64_t totalLength = 0;
  int64_t contentLength = 0;
  int64_t expectedSize_ = -1;
  int64_t cap_ = 0;
  int64_t ignoredBytes_ = 0;
  std::FILE* fileStream = nullptr;
  bool failed_ = false;
  bool nothingMore_ = false;
  std::string refusal_;
  CompletedEventHandler onCompleted;
  ProgressEventHandler onProgress;
  ErrorEventHandler onError;
};

}  // namespace vireon
