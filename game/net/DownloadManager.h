#pragma once
// The registry of running level downloads (at most one per level, by its lower-case name) and
// the checks on level files: whether a content file is there, how much of a partial one is,
// and whether a downloaded package can be opened at all.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/net/Downloader.h"

namespace vireon {

class DownloadManager {
 public:
  /// Task name -> its running download. Main thread only.
  static std::map<std::string, std::unique_ptr<Downloader>>& TaskMap();
  /// Removes a task; its downloader is disposed and destroyed at the next Sweep (it may be
  /// the one whose callback is running).
  static void Unregister(const std::string& taskName);
  /// Destroys downloaders unregistered since the last call.
  static void Sweep();

  /// Length of savePath + ".temp", 0 when there is none.
  static int64_t checkTempLength(const std::string& savePath);
  /// Whether the file exists.
  static bool checkFileExists(const std::string& path);

  /// The level's entry in the version document's "bundleLength" (JSON text), -1 when unknown.
  static int64_t BundleLength(const std::string& bundleLengthJson, const std::string& taskName);
  /// Why the file at `path` is not a usable package of level `taskName` (its lower-case name),
  /// empty when it is: its size differs from `expectedSize` (when >= 0), it is not a zip, it
  /// holds no scene of that level, or an entry fails its checksum.
  static std::string PackageProblem(const std::string& path, const std::string& taskName,
                                    int64_t expectedSize);
  /// Whether the content file at `path` (named after its level) is a usable package, of the
  /// expected size when that is known (>= 0). One that is not is moved aside to path + ".bad"
  /// with one log line, so the level shows its download button again. Results are remembered
  /// per file size and time, so the check costs once per file.
  static bool CheckPackage(const std::string& path, int64_t expectedSize);
  /// Most bytes a level download may bring when its size is not known.
  static constexpr int64_t kMaxLevelBytes = int64_t(64) << 20;

 private:
  static std::vector<std::unique_ptr<Downloader>>& Retired();
};

}  // namespace vireon
