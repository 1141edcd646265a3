#include "game/ads/PromoManager.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/io/Ascii.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/ads/AdsBoot.h"
#include "game/ads/PlatformTool.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace fs = std::filesystem;
namespace {

std::string Field(const pugi::xml_node& gift, const char* child, bool& cut) {
  std::string s = gift.child(child).text().as_string();
  if (s.size() > PromoManager::kMaxField) {
    s.resize(PromoManager::kMaxField);
    cut = true;
  }
  return s;
}

}  // namespace

bool PromoManager::SafePackageName(std::string_view pkg) {
  if (pkg.empty() || pkg.size() > 100 || pkg == "." || pkg == "..") return false;
  if (pkg.front() == '.' || pkg.find("..") != std::string_view::npos) return false;
  for (unsigned char c : pkg)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  // Device names some file systems reserve, whatever follows the first dot.
  static const std::set<std::string> reserved = {
      "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
      "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  const std::string stem = eng::Ascii::Lower(pkg.substr(0, pkg.find('.')));
  return reserved.count(stem) == 0;
}

bool PromoManager::SafeServerPath(std::string_view path) {
  if (path.empty() || path.size() > 512 || path.find(':') != std::string_view::npos) return false;
  for (unsigned char c : path)
    if (c < 0x21 || c == 0x7f || c == '?' || c == '#' || c == '%') return false;
  return eng::Files::NormalizeRelative(path).has_value();
}

void PromoManager::Init() {
  downUrl = GameConfig::hosts().promotionServer;
  if (!downUrl.empty() && downUrl.back() != '/') downUrl += '/';
  urlXML = downUrl + "V2/GameAndroid.xml";
  savePath = GameConfig::persistentDataPath() / "Promotion" / "savePath";
  xmlPath = savePath / "Game.xml";
  std::error_code ec;
  fs::create_directories(savePath, ec);
  if (ec) eng::log::Warn("promotion: cannot make {}: {}", savePath.string(), ec.message());
  if (fs::exists(xmlPath, ec)) {
    ParsePathXml(xmlPath);
    FetchList(false);  // fresh copy for the next start
  } else {
    FetchList(true);
  }
}

void PromoManager::FetchList(bool readWhenDone) {
  if (listFetched_ || downUrl.empty()) return;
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
        if (fs::exists(m->xmlPath, ec)) m->ParsePathXml(m->xmlPath);
      },
      kMaxListBytes);
}

void PromoManager::Update() {
  fetcher_.Update();
}

void PromoManager::ParsePathXml(const fs::path& file) {
  ++listsParsed_;
  appList.clear();
  indexNums1.clear();
  indexNums2.clear();
  appIndex = -1;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxListBytes) {
    eng::log::Warn("promotion list {}: missing or over {} bytes, ignored", file.string(),
                   kMaxListBytes);
    return;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(file.c_str());
  size_t refused = 0, extra = 0;
  bool cut = false;
  // What was read before a parse error still counts; the walk below runs as usual. Whatever
  // went wrong is said in one line at the end.
  std::string problems;
  if (!parsed)
    problems = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
  for (pugi::xpath_node n : doc.select_nodes("//gift")) {
    if (appList.size() >= kMaxApps) {
      ++extra;
      continue;
    }
    const pugi::xml_node gift = n.node();
    AppData a;
    a.name = Field(gift, "title", cut);
    a.description = Field(gift, "info", cut);
    a.packageName = gift.child("packagename").text().as_string();
    a.appId = a.packageName;
    a.iconPath_down = gift.child("icon_imagePath").text().as_string();
    a.gifPath_down = gift.child("icon_gifPath").text().as_string();
    a.bannerPath_down = gift.child("icon_bannerPath").text().as_string();
    if (!SafePackageName(a.packageName)) {
      ++refused;
      continue;
    }
    for (std::string* p : {&a.iconPath_down, &a.gifPath_down, &a.bannerPath_down})
      if (!p->empty() && !SafeServerPath(*p)) {
        p->clear();
        ++refused;
      }
    appList.push_back(std::move(a));
  }
  auto add = [&problems](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (refused) add(std::to_string(refused) + " unsafe or missing names and paths refused");
  if (extra) add(std::to_string(extra) + " apps over " + std::to_string(kMaxApps) + " ignored");
  if (cut) add("texts over " + std::to_string(kMaxField) + " characters cut");
  if (!problems.empty()) eng::log::Warn("promotion list {}: {}", file.string(), problems);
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
  if (appList.empty()) {
    eng::log::Info("这里还没解析完就返回了");
    return 0;
  }
  const int count = static_cast<int>(appList.size());
  if (indexNums1.empty()) {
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
  if (n > 1) pos = std::uniform_int_distribution<size_t>(0, n - 2)(rng_);
  appIndex = indexNums1[pos];
  indexNums2.push_back(appIndex);
  indexNums1.erase(indexNums1.begin() + static_cast<long>(pos));
  return appIndex;
}

void PromoManager::DownloadAppData(int index, std::function<void(bool, bool, bool)> action) {
  if (index < 0 || index >= static_cast<int>(appList.size()) || !action) return;
  const AppData& a = appList[static_cast<size_t>(index)];
  const std::pair<std::string, std::string> items[3] = {{a.iconPath, a.iconPath_down},
                                                        {a.gifPath, a.gifPath_down},
                                                        {a.bannerPath, a.bannerPath_down}};
  for (int k = 0; k < 3; ++k) {
    auto call = [action, k] { action(k == 0, k == 1, k == 2); };
    std::error_code ec;
    if (fs::exists(items[k].first, ec)) {
      call();
      continue;
    }
    if (items[k].second.empty()) continue;
    // The target is savePath + a checked package name: it cannot leave the cache folder.
    fetcher_.Fetch(downUrl + items[k].second, items[k].first, [call](bool ok) {
      if (ok) call();
    });
  }
}

bool PromoManager::IsNewApp(const std::string& pkg) const {
  eng::PrefsStore* prefs = AdsBoot::Prefs();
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
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vireon
