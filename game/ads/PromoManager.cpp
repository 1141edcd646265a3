/*
 * Keeps a cached list of promoted apps, hands out indices into it in random order and fetches the
 * pictures for a chosen app. Init sets the paths and addresses, so it comes first: it parses a
 * cached list at once, or else parses the download when that ends. Each parse replaces appList and
 * restarts the rotation, so an index taken earlier may then mean another app. Finished downloads
 * reach the disk through Update.
 */
#include "game/ads/PromoManager.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Paths.h"
#include "engine/io/PrefsStore.h"
#include "game/ads/AdsBoot.h"
#include "game/ads/PlatformTool.h"
#include "game/ads/PromoList.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace fs = std::filesystem;

bool PromoManager::SafePackageName(std::string_view pkg) {
  return PromoList::SafePackageName(pkg);
}

bool PromoManager::SafeServerPath(std::string_view path) {
  return PromoList::SafeServerPath(path);
}

void PromoManager::Init() {
  downUrl = GameConfig::hosts().promotionServer;
  // List and picture addresses are made by plain appending, so the base needs its slash. An empty
  // base stays empty, which FetchList takes as no host.
  if (!downUrl.empty() && downUrl.back() != '/') downUrl += '/';
  urlXML = downUrl + "V2/GameAndroid.xml";
  // Pictures that the host can send again: the cache folder, not the player's data.
  savePath = eng::Paths::CacheDir() / "Promotion" / "savePath";
  xmlPath = savePath / "Game.xml";
  std::error_code ec;
  fs::create_directories(savePath, ec);
  if (ec) eng::log::Warn("promotion: cannot make {}: {}", savePath.string(), ec.message());
  // With a cached list the download only replaces the file; appList and its indices stay put for
  // this run.
  if (fs::exists(xmlPath, ec)) {
    ParsePathXml(xmlPath);
    FetchList(false);  // fresh copy for the next start
  } else {
    FetchList(true);
  }
}

void PromoManager::FetchList(bool readWhenDone) {
  if (listFetched_ || downUrl.empty()) return;
  // Never reset, so a failed list download is not tried again by this object.
  listFetched_ = true;
  listFetchDone_ = false;
  eng::Handle<PromoManager> self(this);
  fetcher_.Fetch(
      urlXML, xmlPath,
      [self, readWhenDone](bool) {
        PromoManager* m = self.get();
        if (!m) return;
        m->listFetchDone_ = true;
        if (!readWhenDone) return;
        std::error_code ec;
        // The file's presence decides, not the download's result.
        if (fs::exists(m->xmlPath, ec)) m->ParsePathXml(m->xmlPath);
      },
      kMaxListBytes);
}

void PromoManager::Update() {
  fetcher_.Update();
}

void PromoManager::ParsePathXml(const fs::path& file) {
  ++listsParsed_;
  // Cleared before the read, so a missing or refused file leaves an empty list and no stale
  // indices.
  appList.clear();
  indexNums1.clear();
  indexNums2.clear();
  appIndex = -1;
  // Regular files only, capped before the read: a FIFO or a device in its place never blocks.
  const std::optional<std::string> text = eng::Files::ReadFile(file, kMaxListBytes);
  if (!text) {
    std::error_code ec;
    if (!fs::exists(file, ec))  // the other refusals were logged by ReadFile
      eng::log::Warn("promotion list {}: missing, ignored", file.string());
    return;
  }
  std::string problems;
  appList = PromoList::Parse(*text, problems);
  if (!problems.empty()) eng::log::Warn("promotion list {}: {}", file.string(), problems);
  // Indices count positions after this filter: of A, B, C with B installed, C becomes 1.
  std::erase_if(appList,
                [](const AppData& a) { return PlatformTool::InstalledApk(a.packageName); });
  for (AppData& a : appList) {
    a.iconPath = (savePath / (a.packageName + "_icon_.bytes")).string();
    a.gifPath = (savePath / (a.packageName + "_gif_.bytes")).string();
    a.bannerPath = (savePath / (a.packageName + "_banner_.bytes")).string();
  }
  eng::log::Info("ParsePathXml解析完毕");
}

int PromoManager::GetAppIndex() {
  // This 0 is no usable index; DownloadAppData's range check turns it away.
  if (appList.empty()) {
    eng::log::Info("这里还没解析完就返回了");
    return 0;
  }
  const int count = static_cast<int>(appList.size());
  if (indexNums1.empty()) {
    // A full round is reused in the order it was handed out, which puts the latest index at the
    // end.
    if (static_cast<int>(indexNums2.size()) == count) {
      indexNums1 = indexNums2;
    } else {
      indexNums1.clear();
      for (int i = 0; i < count; ++i) indexNums1.push_back(i);
    }
    indexNums2.clear();
  }
  const size_t n = indexNums1.size();
  size_t pos = n - 1;
  // The last position waits until it is alone, so with several apps no index comes twice running
  // across a refill. After 1, 0, 2 the refill is {1, 0, 2}, and the draw over positions 0 to 1
  // gives 1 or 0, not 2.
  if (n > 1) pos = std::uniform_int_distribution<size_t>(0, n - 2)(rng_);
  appIndex = indexNums1[pos];
  indexNums2.push_back(appIndex);
  indexNums1.erase(indexNums1.begin() + static_cast<long>(pos));
  return appIndex;
}

void PromoManager::DownloadAppData(int index, const std::function<void(bool, bool, bool)>& action) {
  if (index < 0 || index >= static_cast<int>(appList.size()) || !action) return;
  const AppData& a = appList[static_cast<size_t>(index)];
  // Copies, so the loop does not depend on appList while `action` runs.
  const std::pair<std::string, std::string> items[3] = {{a.iconPath, a.iconPath_down},
                                                        {a.gifPath, a.gifPath_down},
                                                        {a.bannerPath, a.bannerPath_down}};
  for (int k = 0; k < 3; ++k) {
    auto call = [action, k] { action(k == 0, k == 1, k == 2); };
    std::error_code ec;
    // A cached picture reports inside this call, so the caller must be ready beforehand.
    if (fs::exists(items[k].first, ec)) {
      call();
      continue;
    }
    if (items[k].second.empty()) continue;
    // The target is savePath + a checked package name: it cannot leave the cache folder.
    fetcher_.Fetch(downUrl + items[k].second, items[k].first, [call](bool ok) {
      // Failures stay silent, as do pictures without a server path: do not wait for three calls.
      if (ok) call();
    });
  }
}

bool PromoManager::IsNewApp(const std::string& pkg) const {
  eng::PrefsStore* prefs = AdsBoot::Prefs();
  // Without a store, or with no mark saved, an app counts as new.
  return !prefs || prefs->GetInt("appIsNew" + pkg, 0) != 1;
}

void PromoManager::SetIsNewFasle(const std::string& pkg) {
  eng::PrefsStore* prefs = AdsBoot::Prefs();
  if (!prefs) return;
  prefs->SetInt("appIsNew" + pkg, 1);
  prefs->Save();
}

std::string PromoManager::DumpJson() const {
  nlohmann::json apps = nlohmann::json::array();
  for (const auto& a : appList)
    apps.push_back({{"name", a.name}, {"packageName", a.packageName}, {"iconPath", a.iconPath}});
  nlohmann::json j;
  j["urlXML"] = urlXML;
  j["savePath"] = savePath.string();
  j["apps"] = std::move(apps);
  j["indexNums1"] = indexNums1;
  j["indexNums2"] = indexNums2;
  j["appIndex"] = appIndex;
  j["pendingDownloads"] = fetcher_.pending();
  // App names come from the server; with `replace`, invalid UTF-8 is substituted where the default
  // handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vireon
