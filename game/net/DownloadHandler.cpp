/*
 * Streams one response body into a ".temp" file and renames it into place when the body ends. The
 * constructor opens that file for appending, so what an earlier run left behind becomes the resume
 * offset. ReceiveResponse decides whether the body may be added, ReceiveData writes it block by
 * block, and CompleteContent syncs, renames and reports. The head has to come before the data:
 * contentLength starts at 0, and blocks are refused until it is positive. Once failed_ is set,
 * blocks are refused and CompleteContent ends without a callback.
 */
#include "game/net/DownloadHandler.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace vireon {
namespace fs = std::filesystem;

DownloadHandler::DownloadHandler(std::string task, const std::string& path,
                                 CompletedEventHandler completed, ProgressEventHandler progress,
                                 ErrorEventHandler error)
    : taskName(std::move(task)),
      savePath(path),
      tempPath_(path + ".temp"),
      onCompleted(std::move(completed)),
      onProgress(std::move(progress)),
      onError(std::move(error)) {
  std::replace(savePath.begin(), savePath.end(), '\\', '/');
  std::error_code ec;
  // The error code overload does not throw for a folder that cannot be made; that case surfaces as
  // the failed fopen below.
  fs::create_directories(fs::path(tempPath_).parent_path(), ec);
  fileStream = std::fopen(tempPath_.c_str(), "ab+");
  if (!fileStream) {
    eng::log::Error("下载临时文件无法打开: {}", tempPath_);
    failed_ = true;
    return;
  }
  // The initial position of an append stream is implementation-defined, so the seek is needed
  // before ftell can give the length. With 1000 bytes left over, currLength becomes 1000.
  std::fseek(fileStream, 0, SEEK_END);
  currLength = std::ftell(fileStream);
}

DownloadHandler::~DownloadHandler() {
  Close();
}

void DownloadHandler::ReceiveResponse(int status, int64_t length, std::string_view contentRange) {
  if (status != 200 && status != 206) {
    failed_ = true;
    return;
  }
  // A part that does not start where the temporary file ends would be appended in the wrong
  // place and corrupt the level.
  if (status == 206) {
    // Stays -1, which matches no length, when the header is absent or malformed. With currLength
    // 1000, "bytes 1000-1999/2000" passes and "bytes 0-1999/2000" is refused.
    long long start = -1;
    const std::string range(contentRange);
    if (std::sscanf(range.c_str(), "bytes %lld-", &start) != 1 || start != currLength) {
      eng::log::Warn("{}: the server answered bytes={}- with Content-Range \"{}\"; not written",
                     taskName, currLength, range);
      failed_ = true;
      return;
    }
  }
  // A server that ignores the range sends the whole file: start the temporary file over.
  if (status == 200 && currLength > 0 && fileStream) {
    eng::log::Info("{}: the server sent the whole file, the partial copy starts over", taskName);
    std::fclose(fileStream);
    // Mode "wb+" truncates. currLength must be 0 before the length header is handled below, or the
    // old bytes would be counted into totalLength.
    fileStream = std::fopen(tempPath_.c_str(), "wb+");
    currLength = 0;
    if (!fileStream) failed_ = true;
  }
  ReceiveContentLengthHeader(length);
}

void DownloadHandler::ReceiveContentLengthHeader(int64_t length) {
  // The declared length covers this response only: 1000 bytes on disk plus a 206 of 1000 gives a
  // total of 2000.
  totalLength = length + currLength;
  contentLength = length;
}

bool DownloadHandler::ReceiveData(std::string_view block) {
  if (failed_ || !fileStream || block.empty() || contentLength <= 0) return false;
  if (std::fwrite(block.data(), 1, block.size(), fileStream) != block.size()) {
    eng::log::Error("{}: writing {} failed", taskName, tempPath_);
    failed_ = true;
    return false;
  }
  currLength += static_cast<int64_t>(block.size());
  // The fraction covers the whole file, resumed part included: 1500 of 2000 bytes reports 0.75.
  if (onProgress)
    onProgress(totalLength > 0 ? float(double(currLength) / double(totalLength)) : 0.0f, currLength,
               totalLength, taskName);
  return true;
}

void DownloadHandler::CompleteContent() {
  // Durable before the rename: a crash right after must not leave a short content file. A
  // flush or fsync that fails (a full disk) fails the download instead of renaming.
  if (fileStream && !failed_ &&
      (std::fflush(fileStream) != 0 || ::fsync(fileno(fileStream)) != 0)) {
    eng::log::Error("{}: could not write {} to disk: {}", taskName, tempPath_,
                    std::strerror(errno));
    Close();
    if (onError) onError(ErrorCode::TempFileMissing, "下载临时缓存文件丢失", taskName);
    return;
  }
  Close();
  if (failed_) return;
  // This is the declared length, so 0 and an undeclared -1 both end here, before the content file
  // is touched.
  if (contentLength < 1) {
    if (onError) onError(ErrorCode::DownloadContentEmpty, "下载内容长度为0", taskName);
    return;
  }
  std::error_code ec;
  if (!fs::exists(tempPath_, ec)) {
    if (onError) onError(ErrorCode::TempFileMissing, "下载临时缓存文件丢失", taskName);
    return;
  }
  fs::remove(savePath, ec);
  // rename sets ec anew, so having no old file to remove on a first download does not count as an
  // error.
  fs::rename(tempPath_, savePath, ec);
  if (ec) {
    eng::log::Error("{}: could not rename {} to {}: {}", taskName, tempPath_, savePath,
                    ec.message());
    if (onError) onError(ErrorCode::TempFileMissing, "下载临时缓存文件丢失", taskName);
    return;
  }
  // Without this the rename itself may not survive a power cut.
  if (!eng::Files::FsyncFolder(fs::path(savePath).parent_path()))
    eng::log::Warn("{}: could not sync the folder of {}: {}", taskName, savePath,
                   std::strerror(errno));
  if (onCompleted) onCompleted("文件下载完成", taskName);
}

void DownloadHandler::Close() {
  // Makes a second call harmless: the destructor closes again after CompleteContent has done so.
  if (!fileStream) return;
  std::fclose(fileStream);
  fileStream = nullptr;
}

// Callers test each callback before use, so a handler without them goes on working silently.
void DownloadHandler::ClearCallbacks() {
  onCompleted = nullptr;
  onProgress = nullptr;
  onError = nullptr;
}

}  // namespace vireon
