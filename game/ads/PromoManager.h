#pragma once
// Cross-promotion: the list of promoted apps ("V2/GameAndroid.xml" on the promotion host,
// cached as "Game.xml" under the data folder's "Promotion/savePath/"), without the apps
// already installed, handed out to the widgets in a shuffled rotation, with their pictures
// cached beside it. Cache file names are built from package names that passed a strict check,
// so nothing from the server decides where a file goes. A service of the root; main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/AppData.h"
#include "game/ads/PictureWorker.h"
#include "game/ads/PromoFetcher.h"
#include "game/ads/PromoList.h"
#include "game/core/Singleton.h"

namespace vireon {

class PromoManager : public Singleton<PromoManager> {
  ENG_COMPONENT(PromoManager)
 public:
  std::vector<AppData> appList;    ///< promoted apps in file order, installed ones removed
  std::vector<int> indexNums1;     ///< indices not yet handed out in this rotation
  std::vector<int> indexNums2;     ///< indices handed out in this rotation
  int appIndex = -1;               ///< the index handed out last
  std::string downUrl;             ///< promotion host base, ending in "/"
  std::string urlXML;              ///< downUrl + "V2/GameAndroid.xml"
  std::filesystem::path savePath;  ///< data folder / "Promotion/savePath/"
  std::filesystem::path xmlPath;   ///< savePath / "Game.xml"

  static constexpr size_t kMaxApps = PromoList::kMaxApps;
  static constexpr size_t kMaxField = PromoList::kMaxField;
  static constexpr size_t kMaxListBytes = 4u << 20;  ///< a bigger list file is refused

  /// Finds the service (null when none was started).
  static PromoManager* Get() { return GetInstance(); }

  void Init() override;
  void Update() override;

  /// The next index of the rotation (0 with an empty list).
  int GetAppIndex();
  /// For each of icon, animated icon and banner of the app at `index`: when cached, calls
  /// `action` at once; else downloads it and calls `action` once it is there. `action` gets
  /// (icon, gif, banner) with one of them true per call.
  void DownloadAppData(int index, const std::function<void(bool, bool, bool)>& action);
  bool IsNewApp(const std::string& pkg) const;
  void SetIsNewFasle(const std::string& pkg);

  /// Reads a list file (the cached one, or one given by tests); replaces appList.
  void ParsePathXml(const std::filesystem::path& file);
  /// The checks of PromoList (package names fit for file names, safe paths on the host).
  static bool SafePackageName(std::string_view pkg);
  static bool SafeServerPath(std::string_view path);
  /// Pictures downloaded so far and lists parsed (tests, dumps).
  int listsParsed() const { return listsParsed_; }
  /// The list download of this run ended (either way), or none was started.
  bool listFetchDone() const { return listFetchDone_; }
  std::string DumpJson() const;
  size_t pendingDownloads() const { return fetcher_.pending() + pictures_.pending(); }
  /// Where the widgets' pictures are decoded, off the main thread.
  PictureWorker& pictures() { return pictures_; }

 private:
  void FetchList(bool readWhenDone);
  PromoFetcher fetcher_;
  PictureWorker pictures_;
  std::mt19937 rng_{std::random_device{}()};
  int listsParsed_ = 0;
  bool listFetched_ = false;
  bool listFetchDone_ = true;
};

}  // namespace vireon
