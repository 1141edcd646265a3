/*
 * Decides whether a house ad may be shown and passes it to the AdsPanel player. Ration compares
 * the stored time stamp and count of the ad's kind with the present time and writes a new stamp
 * when it agrees; the count grows only through CountShown. Videos and interstitials have separate
 * keys, so one kind does not use up the other's allowance.
 */
#include "game/ads/OurAdsManager.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/ads/AdsBoot.h"
#include "game/core/TimeUtil.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

const char* CountKey(AdsPanel::AdType t) {
  return t == AdsPanel::AdType::VIDEO ? OurAdsManager::kVideoCount : OurAdsManager::kInterCount;
}
const char* StampKey(AdsPanel::AdType t) {
  return t == AdsPanel::AdType::VIDEO ? OurAdsManager::kVideoStamp : OurAdsManager::kInterStamp;
}

int64_t StoredStamp(eng::PrefsStore& prefs, const char* key) {
  const std::string s = prefs.GetString(key, "0");
  try {
    size_t used = 0;
    const int64_t v = std::stoll(s, &used);
    // stoll stops at the first character that is no digit, so the length check turns a text such
    // as "12x" into 0, as it does a negative number.
    return used == s.size() && v >= 0 ? v : 0;
  } catch (...) {
    return 0;  // unreadable: as if never shown
  }
}

}  // namespace

int64_t OurAdsManager::Stamp(int64_t ms) {
  using namespace std::chrono;
  // Shifting by eight hours first lets plain UTC calendar arithmetic give the UTC+8 date: ms = 0
  // becomes 197001010800.
  const sys_seconds t{seconds{ms / 1000 + 8 * 3600}};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  return static_cast<int64_t>(int(ymd.year())) * 100000000LL +
         static_cast<int64_t>(unsigned(ymd.month())) * 1000000LL +
         static_cast<int64_t>(unsigned(ymd.day())) * 10000LL + hms.hours().count() * 100LL +
         hms.minutes().count();
}

AdsPanel* OurAdsManager::Panel() {
  if (AdsPanel* p = adsPanel.get()) return p;
  adsPanel = AdsPanel::Create();
  return adsPanel.get();
}

bool OurAdsManager::Ration(AdsPanel::AdType type) {
  eng::PrefsStore* prefs = AdsBoot::Prefs();
  // Without a store nothing can be counted, so nothing is refused.
  if (!prefs) return true;
  const int64_t now = Stamp(TimeUtil::GetCurrentTime());
  const int64_t last = StoredStamp(*prefs, StampKey(type));
  const int64_t count = prefs->GetInt(CountKey(type), 0);
  // Dividing by 10000 drops hours and minutes and leaves the date, so the first ad of a new day
  // resets the count.
  if (last == 0 || last / 10000 < now / 10000) {
    prefs->SetInt(CountKey(type), 0);
  } else {
    const int64_t apart = now - last;
    // After 1530, a request at 1531 is 1 apart and refused once an ad has counted; at 1532 it is 2
    // apart and passes while the count is at most 2.
    if ((apart < 2 && count > 0) || (apart >= 2 && count > 2)) return false;
  }
  // Written when the ad is granted, not when it ends; an ad that was not counted therefore does
  // not block the next one.
  prefs->SetString(StampKey(type), std::to_string(now));
  prefs->Save();
  return true;
}

void OurAdsManager::CountShown(AdsPanel::AdType type) {
  eng::PrefsStore* prefs = AdsBoot::Prefs();
  if (!prefs) return;
  prefs->SetInt(CountKey(type), prefs->GetInt(CountKey(type), 0) + 1);
  prefs->Save();
}

void OurAdsManager::ShowInterstitial(std::function<void(bool)> callback) {
  AdsPanel* panel = Ration(AdsPanel::AdType::INTER) ? Panel() : nullptr;
  // A refusal and a missing panel end the same way: the callback hears false before this method
  // returns.
  if (!panel) {
    if (callback) callback(false);
    return;
  }
  panel->RefreshPanel(AdsPanel::AdType::INTER, std::move(callback));
}

void OurAdsManager::ShowRewardedAd(std::function<void(bool)> callback) {
  AdsPanel* panel = Ration(AdsPanel::AdType::VIDEO) ? Panel() : nullptr;
  if (!panel) {
    if (callback) callback(false);
    if (UIManager* ui = UIManager::Instance()) ui->ShowTip("The AD is loading!", 1.5f);
    return;
  }
  panel->RefreshPanel(AdsPanel::AdType::VIDEO, std::move(callback));
}

std::string OurAdsManager::DumpJson() const {
  nlohmann::json j;
  if (eng::PrefsStore* prefs = AdsBoot::Prefs()) {
    j[kVideoCount] = prefs->GetInt(kVideoCount, 0);
    j[kVideoStamp] = prefs->GetString(kVideoStamp, "0");
    j[kInterCount] = prefs->GetInt(kInterCount, 0);
    j[kInterStamp] = prefs->GetString(kInterStamp, "0");
  }
  const AdsPanel* p = adsPanel.get();
  // Reads the handle directly, so a dump does not create the player. Its text is parsed to nest as
  // an object, not as a quoted string.
  j["player"] = p ? nlohmann::json::parse(p->DumpJson()) : nlohmann::json(nullptr);
  return j.dump();
}

}  // namespace vireon
