#pragma once
// Level download failures and the level download's three callbacks.
#include <cstdint>
#include <functional>
#include <string>

namespace vireon {

enum class ErrorCode : int {
  DownloadContentEmpty = 0,  ///< no content ("下载内容长度为0"); also time-outs and network errors
  TempFileMissing = 1,  ///< the temporary file was gone at completion
  PackageUnusable = 2,  ///< the bytes are not the level's package (size, cap, zip, checksums)
};

/// (message, task name)
using CompletedEventHandler = std::function<void(const std::string& msg, const std::string& task)>;
/// (progress 0 to 1, bytes held, total bytes, task name)
using ProgressEventHandler = std::function<void(float prg, int64_t currLength, int64_t totalLength,
                                                const std::string& task)>;
/// (code, message, task name)
using ErrorEventHandler =
    std::function<void(ErrorCode code, const std::string& msg, const std::string& task)>;

}  // namespace vireon
