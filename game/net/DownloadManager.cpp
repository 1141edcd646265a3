/*
 * Process-wide bookkeeping for level downloads, together with the checks that decide whether a
 * file on disk can be used. A task leaves the map through Unregister, waits in the retired list
 * and is destroyed by Sweep, so a downloader outlives the call that ends it. PackageProblem does
 * the real inspection and answers with a reason; CheckPackage wraps it with a memory of good files
 * and moves bad ones aside.
 */
#include "game/net/DownloadManager.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/ContentPackage.h"
#include "engine/io/FileBytes.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/ZipPackage.h"
#include "game/net/DownloadMgr.h"

namespace vireon {
namespace fs = std::filesystem;

std::map<std::string, std::unique_ptr<Downloader>>& DownloadManager::TaskMap() {
  static auto* map = new std::map<std::string, std::unique_ptr<Downloader>>();
  return *map;
}

std::vector<std::unique_ptr<Downloader>>& DownloadManager::Retired() {
  static auto* retired = new std::vector<std::unique_ptr<Downloader>>();
  return *retired;
}

// Ownership moves to the retired list before the map entry is erased; erasing first would destroy
// the downloader on the spot. An unknown name is ignored, so a second call for the same task does
// nothing.
void DownloadManager::Unregister(const std::string& taskName) {
  auto& map = TaskMap();
  auto it = map.find(taskName);
  if (it == map.end()) return;
  it->second->Dispose();
  Retired().push_back(std::move(it->second));
  map.erase(it);
}

void DownloadManager::Sweep() {
  Retired().clear();
}

int64_t DownloadManager::checkTempLength(const std::string& savePath) {
  return DownloadMgr::checkTempLength(savePath);
}

bool DownloadManager::checkFileExists(const std::string& path) {
  return DownloadMgr::checkFileExists(path);
}

int64_t DownloadManager::BundleLength(const std::string& bundleLengthJson,
                                      const std::string& taskName) {
  // Parsing with exceptions off turns malformed or empty text into a discarded value, which is no
  // object and so gives -1. An entry of "5000" in quotes or 5000.0 is no integer and gives -1 too.
  nlohmann::json doc = nlohmann::json::parse(bundleLengthJson, nullptr, false);
  if (!doc.is_object()) return -1;
  auto it = doc.find(taskName);
  if (it == doc.end() || !it->is_number_integer()) return -1;
  return it->get<int64_t>();
}

std::string DownloadManager::PackageProblem(const std::string& path, const std::string& taskName,
                                            int64_t expectedSize) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return "it cannot be read: " + ec.message();
  // The cheap size test comes before mapping and reading the contents: 4200 bytes where 5000 are
  // expected ends here. A negative expectedSize skips it.
  if (expectedSize >= 0 && static_cast<int64_t>(size) != expectedSize)
    return "its size " + std::to_string(size) + " is not the expected " +
           std::to_string(expectedSize);
  std::optional<eng::FileBytes> bytes = eng::FileBytes::Map(path, eng::Files::kMaxReadBytes);
  if (!bytes) return "it cannot be read";
  // Opened as the game opens it (not mounted), then every entry read: the checksums catch a
  // resumed file whose first part came from another version.
  auto package = eng::ContentPackage::Open(taskName, std::move(*bytes), nullptr, nullptr);
  if (!package) return "it does not open as the level's package";
  for (const std::string& entry : package->zip()->entries())
    if (!package->zip()->Read(entry)) return "its entry " + entry + " is damaged";
  return {};
}

bool DownloadManager::CheckPackage(const std::string& path, int64_t expectedSize) {
  struct Seen {
    uintmax_t size;
    fs::file_time_type time;
    int64_t expected;
  };
  // Only good verdicts are kept. The expected size is part of the match, so a file accepted with
  // -1 is inspected again once its real size is known.
  static std::map<std::string, Seen> good;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return false;
  const fs::file_time_type time = fs::last_write_time(path, ec);
  if (auto it = good.find(path); it != good.end() && it->second.size == size &&
                                 it->second.time == time && it->second.expected == expectedSize)
    return true;
  const std::string why = PackageProblem(path, fs::path(path).filename().string(), expectedSize);
  if (why.empty()) {
    good[path] = {size, time, expectedSize};
    return true;
  }
  good.erase(path);
  const std::string aside = path + ".bad";
  fs::remove(aside, ec);
  fs::rename(path, aside, ec);
  eng::log::Warn("level content {} is unusable ({}); moved aside to {}, download it again", path,
                 why, aside);
  return false;
}

}  // namespace vireon
