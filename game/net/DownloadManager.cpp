/*
 * Keeps the registry of level downloads by task name and judges whether a level's content file is
 * usable. Unregister moves a downloader from the map to a retired list and Sweep destroys it
 * later, so a downloader can be unregistered from inside its own callback. The containers and the
 * results remembered by CheckPackage are shared without a lock, so calls must stay on one thread.
 */
#include "game/net/DownloadManager.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/ZipPackage.h"
#include "game/net/DownloadMgr.h"

namespace vireon {
namespace fs = std::filesystem;

std::map<std::string, std::unique_ptr<Downloader>>& DownloadManager::TaskMap() {
  // Allocated and never deleted, so no downloader left in the map is destroyed during static
  // destruction.
  static auto* map = new std::map<std::string, std::unique_ptr<Downloader>>();
  return *map;
}

std::vector<std::unique_ptr<Downloader>>& DownloadManager::Retired() {
  static auto* retired = new std::vector<std::unique_ptr<Downloader>>();
  return *retired;
}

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
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so yields -1.
  nlohmann::json doc = nlohmann::json::parse(bundleLengthJson, nullptr, false);
  if (!doc.is_object()) return -1;
  auto it = doc.find(taskName);
  if (it == doc.end() || !it->is_number_integer()) return -1;
  return it->get<int64_t>();
}

bool DownloadManager::CheckPackage(const std::string& path, int64_t expectedSize) {
  struct Seen {
    uintmax_t size;
    fs::file_time_type time;
    int64_t expected;
  };
  static std::map<std::string, Seen> good;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  // A missing file is simply not usable: nothing is moved or logged.
  if (ec) return false;
  const fs::file_time_type time = fs::last_write_time(path, ec);
  // Size, time and expected length must all match, so a replaced file or a new expected length is
  // checked again.
  if (auto it = good.find(path); it != good.end() && it->second.size == size &&
                                 it->second.time == time && it->second.expected == expectedSize)
    return true;
  std::string why;
  if (expectedSize >= 0 && static_cast<int64_t>(size) != expectedSize)
    why =
        "its size " + std::to_string(size) + " is not the expected " + std::to_string(expectedSize);
  else if (!eng::ZipPackage::OpenFile(path))
    why = "it does not open as a package";
  if (why.empty()) {
    good[path] = {size, time, expectedSize};
    return true;
  }
  good.erase(path);
  const std::string aside = path + ".bad";
  // Clears an earlier reject so that the name is free for the rename.
  fs::remove(aside, ec);
  fs::rename(path, aside, ec);
  eng::log::Warn("level content {} is unusable ({}); moved aside to {}, download it again", path,
                 why, aside);
  return false;
}

}  // namespace vireon
