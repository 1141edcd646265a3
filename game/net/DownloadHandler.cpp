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
#include "game/net/DownloadManager.h"

namespace vireon {
namespace fs = std::filesystem;

namespace {
// The body of a 416 is an error page: read and dropped, but not without end.
constexpr int64_t kMaxIgnoredBytes = 64 * 1024;
}  // namespace

DownloadHandler::DownloadHandler(std::string task, const std::string& path,
                                 CompletedEventHandler completed, ProgressEventHandler progress,
                                 ErrorEventHandler error, int64_t expectedSize)
    : taskName(std::move(task)),
      savePath(path),
      tempPath_(path + ".temp"),
      expectedSize_(expectedSize),
      cap_(expectedSize >= 0 ? expectedSize : DownloadManager::kMaxLevelBytes),
      onCompleted(std::move(completed)),
      onProgress(std::move(progress)),
      onError(std::move(error)) {
  std::replace(savePath.begin(), savePath.end(), '\\', '/');
  std::error_code ec;
  fs::create_directories(fs::path(tempPath_).parent_path(), ec);
  fileStream = std::fopen(tempPath_.c_str(), "ab+");
  if (!fileStream) {
    eng::log::Error("下载临时文件无法打开: {}", tempPath_);
    failed_ = true;
    return;
  }
  std::fseek(fileStream, 0, SEEK_END);
  currLength = std::ftell(fileStream);
  // Longer than the file can be: not a prefix of it.
  if (currLength > cap_) Restart("is longer than the level's size");
}

DownloadHandler::~DownloadHandler() {
  Close();
}

void DownloadHandler::Restart(const char* why) {
  eng::log::Warn("{}: the temporary file of {} bytes {}; the download starts over", taskName,
                 currLength, why);
  Close();
  fileStream = std::fopen(tempPath_.c_str(), "wb+");
  currLength = 0;
  if (!fileStream) failed_ = true;
}

void DownloadHandler::ReceiveResponse(int status, int64_t length, std::string_view contentRange) {
  // Nothing past what the temporary file holds: the file itself is checked at the end.
  if (status == 416 && currLength > 0) {
    nothingMore_ = true;
    return;
  }
  if (status != 200 && status != 206) {
    failed_ = true;
    return;
  }
  // A part that does not start where the temporary file ends would be appended in the wrong
  // place and corrupt the level.
  if (status == 206) {
    long long start = -1;
    const std::string range(contentRange);
    if (std::sscanf(range.c_str(), "bytes %lld-", &start) != 1 || start != currLength) {
      eng::log::Warn("{}: the server answered bytes={}- with Content-Range \"{}\"; not written",
                     taskName, currLength, range);
      failed_ = true;
      return;
    }
    if (length == 0 && currLength > 0) nothingMore_ = true;
  }
  // A server that ignores the range sends the whole file: start the temporary file over.
  if (status == 200 && currLength > 0 && fileStream) {
    eng::log::Info("{}: the server sent the whole file, the partial copy starts over", taskName);
    std::fclose(fileStream);
    fileStream = std::fopen(tempPath_.c_str(), "wb+");
    currLength = 0;
    if (!fileStream) failed_ = true;
  }
  // Without a declared length only the known size can say where the body ends.
  if (length < 0 && expectedSize_ >= 0) length = expectedSize_ - currLength;
  ReceiveContentLengthHeader(length);
  if (length >= 0 && currLength + length > cap_)
    refusal_ = "the server declares " + std::to_string(currLength + length) +
               " bytes, past the cap of " + std::to_string(cap_);
  else if (length >= 0 && expectedSize_ >= 0 && currLength + length != expectedSize_)
    refusal_ = "the server declares " + std::to_string(currLength + length) +
               " bytes where the level has " + std::to_string(expectedSize_);
}

void DownloadHandler::ReceiveContentLengthHeader(int64_t length) {
  // The declared length covers this response only: 1000 bytes on disk plus a 206 of 1000 gives a
  // total of 2000.
  totalLength = length + currLength;
  contentLength = length;
}

bool DownloadHandler::ReceiveData(std::string_view block) {
  if (nothingMore_ && !failed_) {
    ignoredBytes_ += static_cast<int64_t>(block.size());
    return ignoredBytes_ <= kMaxIgnoredBytes;
  }
  if (failed_ || refused() || !fileStream || block.empty() || contentLength <= 0) return false;
  if (currLength + static_cast<int64_t>(block.size()) > cap_) {
    refusal_ = "the body goes past the cap of " + std::to_string(cap_) + " bytes";
    return false;
  }
  if (std::fwrite(block.data(), 1, block.size(), fileStream) != block.size()) {
    eng::log::Error("{}: writing {} failed", taskName, tempPath_);
    failed_ = true;
    return false;
  }
  currLength += static_cast<int64_t>(block.size());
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
  if (refused()) {
    FailAndDiscard();
    return;
  }
  if (nothingMore_) {
    Finish(expectedSize_);
    return;
  }
  if (contentLength < 1) {
    if (onError) onError(ErrorCode::DownloadContentEmpty, "下载内容长度为0", taskName);
    return;
  }
  Finish(expectedSize_ >= 0 ? expectedSize_ : totalLength);
}

bool DownloadHandler::CompleteFromDisk() {
  if (!wholeOnDisk() || failed_) return false;
  if (fileStream && (std::fflush(fileStream) != 0 || ::fsync(fileno(fileStream)) != 0))
    return false;
  const std::string problem = DownloadManager::PackageProblem(tempPath_, taskName, expectedSize_);
  if (!problem.empty()) {
    Restart(("holds the level's size but " + problem).c_str());
    return false;
  }
  eng::log::Info("{}: the temporary file already holds the whole level", taskName);
  Close();
  return Finish(expectedSize_);
}

void DownloadHandler::FailAndDiscard() {
  Close();
  std::error_code ec;
  fs::remove(tempPath_, ec);
  const std::string why = refusal_.empty() ? std::string("refused") : refusal_;
  eng::log::Warn("{}: {}; the temporary file is removed", taskName, why);
  if (onError) onError(ErrorCode::PackageUnusable, why, taskName);
}

bool DownloadHandler::Finish(int64_t size) {
  std::error_code ec;
  if (!fs::exists(tempPath_, ec)) {
    if (onError) onError(ErrorCode::TempFileMissing, "下载临时缓存文件丢失", taskName);
    return false;
  }
  // Complete means usable: a file the game could not open never becomes the content file.
  const std::string problem = DownloadManager::PackageProblem(tempPath_, taskName, size);
  if (!problem.empty()) {
    refusal_ = "the download is not a usable package: " + problem;
    FailAndDiscard();
    return false;
  }
  fs::remove(savePath, ec);
  fs::rename(tempPath_, savePath, ec);
  if (ec) {
    eng::log::Error("{}: could not rename {} to {}: {}", taskName, tempPath_, savePath,
                    ec.message());
    if (onError) onError(ErrorCode::TempFileMissing, "下载临时缓存文件丢失", taskName);
    return false;
  }
  // Without this the rename itself may not survive a power cut.
  if (!eng::Files::FsyncFolder(fs::path(savePath).parent_path()))
    eng::log::Warn("{}: could not sync the folder of {}: {}", taskName, savePath,
                   std::strerror(errno));
  if (onCompleted) onCompleted("文件下载完成", taskName);
  return true;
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
