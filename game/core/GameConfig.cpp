/*
 * Works out the hosts, URLs and folders of one run and hands them out through getters. Setup
 * merges defaults, the JSON configuration and the start options into a local set, derives the
 * addresses and puts the whole set in Storage; the getters read it through Values, which runs
 * Setup with empty options if nobody has. ParseHostSettings checks members one by one, so a bad
 * member does not cost the rest of the file. Setup should come before the first getter, which
 * would otherwise answer without its options.
 */
#include "game/core/GameConfig.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Ascii.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Paths.h"

namespace vireon {
namespace {

// A host list is a few hundred bytes; anything near this is not a config file.
constexpr size_t kMaxConfigBytes = size_t(1) << 20;

// One static object of this type backs the getters. Those that return references point into it, so
// a later Setup changes what a kept reference reads.
struct RunValues {
  std::filesystem::path dataDir;
  HostSettings hosts;
  std::string scenelistURL;
  std::string versionURL;
  std::string saveDataURL;
  std::string versionPatch;
  std::string contentSourceLine;
};

// Gives the set without triggering the first fill. Setup has to use this and not Values: under
// Values it would enter the same call_once again while it is still running.
RunValues& Storage() {
  static RunValues values;
  return values;
}

RunValues& Values() {
  // Filled on first read so every reader sees one consistent set, even without Setup.
  static std::once_flag once;
  std::call_once(once, [] {
    // Setup leaves scenelistURL non-empty, as it always ends in a fixed folder name, so empty
    // means no Setup has run; an earlier explicit one is not overwritten.
    if (Storage().scenelistURL.empty()) GameConfig::Setup({});
  });
  return Storage();
}

bool IsHttpUrl(const std::string& s) {
  return (s.rfind("http://", 0) == 0 && s.size() > 7) ||
         (s.rfind("https://", 0) == 0 && s.size() > 8);
}

// The content base may also be a folder laid out as the content server's: "file:///path/".
bool IsContentUrl(const std::string& s) {
  return IsHttpUrl(s) || (s.rfind("file:///", 0) == 0 && s.size() > 8);
}

std::string FileUrlOf(const std::filesystem::path& dir) {
  std::string url = "file://" + dir.generic_string();
  if (url.back() != '/') url += '/';
  return url;
}

// A URL member of the configuration: must be http(s); base URLs get their trailing "/".
void ReadUrl(const nlohmann::json& obj, const char* key, std::string& out, bool base,
             std::string_view source) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  // The type test comes first because get<std::string> throws on another JSON type. On a missing
  // or refused member out keeps the value it came with, so callers pass it holding the default.
  if (!it->is_string() || !IsHttpUrl(it->get<std::string>())) {
    eng::log::Warn("config {}: \"{}\" is not an http(s) URL, using {}", source, key, out);
    return;
  }
  out = it->get<std::string>();
  if (base && out.back() != '/') out += '/';
}

void ReadString(const nlohmann::json& obj, const char* key, std::string& out,
                std::string_view source) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_string()) {
    eng::log::Warn("config {}: \"{}\" is not a string, using the default", source, key);
    return;
  }
  out = it->get<std::string>();
}

// Edit distance, ignoring case: how far a misspelt key is from a known one.
size_t Distance(std::string_view a, std::string_view b) {
  // One row of the edit table is enough. It starts as the cost of building each prefix of b from
  // nothing; after pass i, row[j] is the distance from a's first i characters to b's first j.
  // "tab" against "tap" ends at 1, "TAP" against "tap" at 0.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The previous row's value is saved before it is overwritten, since the next column needs it
      // as its diagonal.
      const size_t up = row[j];
      const bool same = eng::Ascii::Lower(std::string(1, a[i - 1])) ==
                        eng::Ascii::Lower(std::string(1, b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// One warning per key the game does not read, naming the known key nearest to it (a typo
// would otherwise fall back to a default without a word).
void WarnUnknownKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                     std::string_view where, std::string_view source) {
  for (const auto& [key, value] : obj.items()) {
    // Known keys match with exact case while the distance ignores it, so "appID" under "ads." is
    // reported as unknown with "ads.appId" suggested at distance 0. On a tie the key listed first
    // wins.
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    std::string_view nearest;
    size_t best = SIZE_MAX;
    for (std::string_view k : known)
      if (const size_t d = Distance(key, k); d < best) best = d, nearest = k;
    eng::log::Warn("config {}: unknown key \"{}{}\", ignored (did you mean \"{}{}\"?)", source,
                   where, key, where, nearest);
  }
}

}  // namespace

int GameConfig::LevelIdOf(std::string_view levelName) {
  for (int i = 0; i < LevelCount(); ++i)
    if (LevelNames[i] == levelName) return i;
  return -1;
}

// An id out of range gives an empty name, which a caller would append to a folder path unnoticed,
// so check the id first.
std::string GameConfig::ContentFileName(int levelId) {
  if (levelId < 0 || levelId >= LevelCount()) return {};
  return eng::Ascii::Lower(LevelNames[levelId]);
}

const std::string& GameConfig::scenelistURL() {
  return Values().scenelistURL;
}
const std::string& GameConfig::versionURL() {
  return Values().versionURL;
}
const std::string& GameConfig::saveDataURL() {
  return Values().saveDataURL;
}
const std::string& GameConfig::versionPatch() {
  return Values().versionPatch;
}
const std::filesystem::path& GameConfig::persistentDataPath() {
  return Values().dataDir;
}
const HostSettings& GameConfig::hosts() {
  return Values().hosts;
}
bool GameConfig::contentIsLocal() {
  return Values().hosts.contentServer.rfind("file://", 0) == 0;
}
const std::string& GameConfig::contentSourceLine() {
  return Values().contentSourceLine;
}

std::filesystem::path GameConfig::DefaultDataDir() {
  return eng::Paths::DataDir();
}

std::filesystem::path GameConfig::DefaultConfigFile() {
  return eng::Paths::ConfigDir() / "config.json";
}

// The flag read reports only that the text was a JSON object, not that its members were accepted;
// it may be null. Nothing here touches Storage, so Setup can call it during the first fill.
HostSettings GameConfig::ParseHostSettings(std::string_view jsonText, std::string_view source,
                                           bool* read) {
  HostSettings h;
  if (read) *read = false;
  nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    eng::log::Warn("config {}: not a JSON object, using the local defaults", source);
    return h;
  }
  if (read) *read = true;
  WarnUnknownKeys(doc,
                  {"contentServer", "promotionServer", "documentHost", "probeSites",
                   "promoVideoPackage", "ads", "keys", "desktop"},
                  "", source);
  if (auto it = doc.find("contentServer"); it != doc.end()) {
    if (it->is_string() && IsContentUrl(it->get<std::string>())) {
      h.contentServer = it->get<std::string>();
      // Setup appends folder names straight to this URL, so the closing slash is needed.
      if (h.contentServer.back() != '/') h.contentServer += '/';
    } else {
      eng::log::Warn("config {}: \"contentServer\" is not an http(s) or file:/// URL, using {}",
                     source, h.contentServer);
    }
  }
  ReadUrl(doc, "promotionServer", h.promotionServer, true, source);
  ReadUrl(doc, "documentHost", h.documentHost, false, source);
  // The document paths start with "/", so the host must not end with one.
  while (h.documentHost.size() > 1 && h.documentHost.back() == '/') h.documentHost.pop_back();
  if (auto it = doc.find("probeSites"); it != doc.end()) {
    // The count has to match before any entry is taken, which also keeps the indexing below in
    // range. After that each entry stands alone: with a bad second one, the first and the rest are
    // still replaced.
    if (!it->is_array() || it->size() != h.probeSites.size()) {
      eng::log::Warn("config {}: \"probeSites\" must list {} URLs, using the defaults", source,
                     h.probeSites.size());
    } else {
      for (size_t i = 0; i < h.probeSites.size(); ++i) {
        const auto& v = (*it)[i];
        if (v.is_string() && IsHttpUrl(v.get<std::string>()))
          h.probeSites[i] = v.get<std::string>();
        else
          eng::log::Warn("config {}: probe site {} is not an http(s) URL, using {}", source, i,
                         h.probeSites[i]);
      }
    }
  }
  ReadString(doc, "promoVideoPackage", h.promoVideoPackage, source);
  if (auto it = doc.find("ads"); it != doc.end()) {
    if (!it->is_object()) {
      eng::log::Warn("config {}: \"ads\" is not an object, using the defaults", source);
    } else {
      AdIdentifiers& a = h.ads;
      WarnUnknownKeys(
          *it,
          {"appId", "bannerId", "collapsibleBannerId", "interstitialId", "rewardedId", "appOpenId",
           "videoGameId", "videoRewardedPlacementId", "videoInterstitialPlacementId"},
          "ads.", source);
      ReadString(*it, "appId", a.appId, source);
      ReadString(*it, "bannerId", a.bannerId, source);
      ReadString(*it, "collapsibleBannerId", a.collapsibleBannerId, source);
      ReadString(*it, "interstitialId", a.interstitialId, source);
      ReadString(*it, "rewardedId", a.rewardedId, source);
      ReadString(*it, "appOpenId", a.appOpenId, source);
      ReadString(*it, "videoGameId", a.videoGameId, source);
      ReadString(*it, "videoRewardedPlacementId", a.videoRewardedPlacementId, source);
      ReadString(*it, "videoInterstitialPlacementId", a.videoInterstitialPlacementId, source);
    }
  }
  if (auto it = doc.find("keys"); it != doc.end()) {
    if (!it->is_object()) {
      eng::log::Warn("config {}: \"keys\" is not an object, using the default keys", source);
    } else {
      WarnUnknownKeys(*it, {"tap", "back", "b"}, "keys.", source);
      // Pairs each key name with the list it fills in h, so the three share one check. A list is
      // taken whole or not at all: an empty array or a single non-string entry refuses it. The
      // names are not checked against real keys here.
      for (auto [name, list] : {std::pair{"tap", &h.keys.tap}, std::pair{"back", &h.keys.back},
                                std::pair{"b", &h.keys.b}}) {
        auto f = it->find(name);
        if (f == it->end()) continue;
        const bool strings =
            f->is_array() && !f->empty() &&
            std::all_of(f->begin(), f->end(), [](const auto& v) { return v.is_string(); });
        if (!strings) {
          eng::log::Warn("config {}: \"keys\".\"{}\" must list key names, using the default",
                         source, name);
          continue;
        }
        for (const auto& v : *f) list->push_back(v.get<std::string>());
      }
    }
  }
  if (auto it = doc.find("developer"); it != doc.end()) {
    if (!it->is_object()) {
      eng::log::Warn("config {}: \"developer\" is not an object, using the defaults", source);
    } else if (auto f = it->find("autoPlaySwitch"); f != it->end()) {
      if (f->is_boolean())
        h.developer.autoPlaySwitch = f->get<bool>();
      else
        eng::log::Warn("config {}: \"autoPlaySwitch\" must be true or false", source);
    }
  }
  if (auto it = doc.find("desktop"); it != doc.end()) {
    if (!it->is_object()) {
      eng::log::Warn("config {}: \"desktop\" is not an object, using the defaults", source);
    } else {
      DesktopServiceSettings& d = h.desktop;
      WarnUnknownKeys(*it,
                      {"adFillRate", "adLoadDelayMs", "adConsentRequired", "installedApps",
                       "analyticsCollector"},
                      "desktop.", source);
      if (auto f = it->find("adFillRate"); f != it->end()) {
        if (f->is_number() && f->get<double>() >= 0 && f->get<double>() <= 1)
          d.adFillRate = f->get<double>();
        else
          eng::log::Warn("config {}: \"adFillRate\" must be a number from 0 to 1", source);
      }
      if (auto f = it->find("adLoadDelayMs"); f != it->end()) {
        // Only whole numbers pass: 250 does, 250.5 does not. The value is compared as 64 bits
        // before it is read as int, so a huge one is refused instead of being cut down into the
        // range.
        if (f->is_number_integer() && f->get<int64_t>() >= 0 && f->get<int64_t>() <= 60000)
          d.adLoadDelayMs = f->get<int>();
        else
          eng::log::Warn("config {}: \"adLoadDelayMs\" must be 0 to 60000", source);
      }
      if (auto f = it->find("adConsentRequired"); f != it->end() && f->is_boolean())
        d.adConsentRequired = f->get<bool>();
      if (auto f = it->find("installedApps"); f != it->end()) {
        if (f->is_array()) {
          for (const auto& p : *f)
            if (p.is_string()) d.installedApps.push_back(p.get<std::string>());
        } else {
          eng::log::Warn("config {}: \"installedApps\" is not a list", source);
        }
      }
      ReadUrl(*it, "analyticsCollector", d.analyticsCollector, false, source);
    }
  }
  return h;
}

// The content source is chosen by rank: a valid contentUrl option, then a valid "contentServer" in
// the file, then the shipped packages, then the built-in default. The set is built aside and
// stored as the last step, so the getters' data changes only once it is complete.
void GameConfig::Setup(const GameConfigOptions& options) {
  RunValues v;
  v.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  const std::filesystem::path file =
      options.configFile.empty() ? DefaultConfigFile() : options.configFile;
  std::string source = "the local default; no packages shipped beside the game";
  if (auto text = eng::Files::ReadFile(file, kMaxConfigBytes)) {
    bool read = false;
    v.hosts = ParseHostSettings(*text, file.string(), &read);
    // A file that is not a JSON object has had its one line already.
    if (read) eng::log::Info("config: hosts from {}", file.string());
    // The parsed settings do not tell a configured server from the default, so the text is parsed
    // a second time to name the source. The tests must stay the same as in ParseHostSettings.
    if (auto doc = nlohmann::json::parse(*text, nullptr, false);
        doc.is_object() && doc.contains("contentServer") && doc["contentServer"].is_string() &&
        IsContentUrl(doc["contentServer"].get<std::string>()))
      source = "\"contentServer\" in " + file.string();
  } else if (!options.configFile.empty()) {
    // An explicit --config that cannot be read is worth a warning; a missing default is normal.
    eng::log::Warn("config {}: cannot be read, using the local defaults", file.string());
  }
  // Relies on the wording of source set above: changing how that text begins would let the shipped
  // packages replace a configured server.
  bool chosen = source.starts_with("\"contentServer\"");
  if (!options.contentUrl.empty()) {
    if (IsContentUrl(options.contentUrl)) {
      v.hosts.contentServer = options.contentUrl;
      if (v.hosts.contentServer.back() != '/') v.hosts.contentServer += '/';
      source = "--content-url";
      chosen = true;
    } else {
      eng::log::Warn("config: content URL '{}' is not an http(s) or file:/// URL, using {}",
                     options.contentUrl, v.hosts.contentServer);
    }
  }
  // No host chosen: the packages shipped with the game, through the same download path.
  if (!chosen && !options.shippedPackages.empty()) {
    v.hosts.contentServer = FileUrlOf(options.shippedPackages);
    source = "the shipped packages";
  }
  v.contentSourceLine = "content source: " + v.hosts.contentServer + " (" + source + ")";
  const std::string data = v.dataDir.generic_string();
  v.scenelistURL = v.hosts.contentServer + "Vireon2/";
  v.versionURL = v.scenelistURL + "1.0.3/VireonVersion.json";
  // The closing slash matters, as Loading adds a file name directly to this. With the data folder
  // /home/u/d it is "/home/u/d/SaveData/".
  v.saveDataURL = data + "/SaveData/";
  v.versionPatch = data + "/SaveData/QuenlorLineVersion.json";
  Storage() = std::move(v);
}

}  // namespace vireon
