// Driver commands on ads: arm the outcome of the next showing, fill, failures and delay per
// network and format, act on the showing on screen, send the app to the background and back,
// make requests as a panel would, and dump the ads state, the promotion and this run's
// analytics events.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/AnalyticsSender.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/platform/DesktopPrimaryAdNetwork.h"
#include "engine/platform/DesktopVideoAdNetwork.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/SystemLinks.h"
#include "engine/ui/Image.h"
#include "game/ads/AdController.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AppIcon.h"
#include "game/ads/AppOpenAdController.h"
#include "game/ads/BannerViewController.h"
#include "game/ads/InterstitialAdController.h"
#include "game/ads/OurAdsManager.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/ads/PlatformTool.h"
#include "game/ads/PromoManager.h"
#include "game/ads/RewardedAdController.h"
#include "game/ads/VideoAdManager.h"

namespace vireon {
namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: ad rewarded ok|skip|fail | ad interstitial ok|fail | ad fill on|off | "
    "ad fill NETWORK FORMAT on|off | ad fail NETWORK FORMAT | ad delay MS | "
    "ad await NETWORK FORMAT [SECONDS] | ad await idle [SECONDS] | "
    "ad watch|skip|close|resume | ad background|foreground | ad request rewarded PLACEMENT | "
    "ad request interstitial | ad banner origin|fold|show|hide | ad appopen | ad preload | "
    "ad link PACKAGE | ad quit | ad promo await [SECONDS] | ad promo next | ad promo fetch INDEX";

// Requests made from the driver, as a panel would make them, with their outcomes.
struct DriverRequest {
  std::string kind;
  std::string placement;
  // Set by the callback; until then `ok` and `type` hold only their defaults.
  bool done = false;
  bool ok = false;
  AdType type = AdType::Admob;
  // How often the callback ran: 0 while the request is open, and 2 would show an outcome delivered
  // twice.
  int calls = 0;
};
// The list lives as long as the process and entries are only appended, so an index taken by a
// callback keeps naming the same request.
std::vector<DriverRequest>& Requests() {
  static std::vector<DriverRequest> requests;
  return requests;
}

// Writes the requests in the order they were made. The outcome fields are left out while a request
// is open, so a default `false` cannot be taken for a refusal.
json RequestsJson() {
  json list = json::array();
  for (const auto& r : Requests()) {
    json j = {{"kind", r.kind}, {"placement", r.placement}, {"done", r.done}, {"calls", r.calls}};
    if (r.done) {
      j["ok"] = r.ok;
      j["type"] = AdTypeName(r.type);
    }
    list.push_back(std::move(j));
  }
  return list;
}

// Returns whether `s` was one of the two words; `out` is written only then. The comma expression
// assigns first and then yields true as the result.
bool OnOff(const std::string& s, bool& out) {
  if (s == "on") return out = true, true;
  if (s == "off") return out = false, true;
  return false;
}

bool Network(const std::string& s) {
  return s == "primary" || s == "video";
}
bool Format(const std::string& s) {
  return s == "banner" || s == "interstitial" || s == "rewarded" || s == "appopen";
}

// Null when the installed primary network is another implementation or there is none, so callers
// test the result before using it.
eng::DesktopPrimaryAdNetwork* DesktopPrimary() {
  return dynamic_cast<eng::DesktopPrimaryAdNetwork*>(eng::PlatformServices::primaryAds());
}
eng::DesktopVideoAdNetwork* DesktopVideo() {
  return dynamic_cast<eng::DesktopVideoAdNetwork*>(eng::PlatformServices::videoAds());
}

// Declared ahead because AdCommand hands its "promo" words on to it.
bool PromoCommand(DriverContext& c, const DriverArgs& a, std::string& error);

// Whether that network and format holds an ad now.
bool Loaded(const std::string& network, const std::string& format) {
  // For the primary network the answer comes from the controller of each format, so it includes
  // that controller's own conditions for showing.
  if (network == "primary") {
    if (format == "rewarded") return RewardedAdController::Instance().CanShow();
    if (format == "interstitial") return InterstitialAdController::Instance().CanShow();
    if (format == "appopen") return AppOpenAdController::Instance().CanShowAd();
    if (format == "banner") return BannerViewController::Instance().IsBannerLoaded();
    return false;
  }
  const VideoAdManager* v = VideoAdManager::GetInstance();
  // Without a manager nothing can be loaded, so an await on this network runs on to its deadline.
  if (!v) return false;
  return format == "rewarded" ? v->isCacheRewardFinish : v->isCacheInterstitialFinish;
}

// Runs one "ad ..." command by matching the first word together with the number of words; the
// first branch that fits wins, so their order matters. Returns true when the command was carried
// out, else false with the reason in `error`. For requests, true means only that the request was
// made: its outcome is recorded later and read from the "ads" dump.
bool AdCommand(DriverContext& c, const DriverArgs& a, std::string& error) {
  auto& controls = eng::DesktopAdControls::Shared();
  // Returns false itself, so a branch can set the error and leave in one statement.
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (a.empty()) return fail(kUsage);
  AdController* ads = AdController::Instance();  // starts the ad services when needed
  if (!ads) return fail("no ad facade (no world)");
  const std::string& what = a[0];
  if (what == "rewarded" && a.size() == 2) {
    // None stands for an unknown word here, so "ad rewarded maybe" ends in the usage text before
    // anything is armed.
    const eng::AdOutcome o = a[1] == "ok"     ? eng::AdOutcome::Watched
                             : a[1] == "skip" ? eng::AdOutcome::Skipped
                             : a[1] == "fail" ? eng::AdOutcome::Failed
                                              : eng::AdOutcome::None;
    if (o == eng::AdOutcome::None) return fail(kUsage);
    // Armed before the ad is served, so the outcome is in place when ServeNow runs.
    controls.ArmRewarded(o);
    // The scripted video is loaded at once, so the very next request meets it.
    RewardedAdController::Instance().ServeNow();
    return true;
  }
  if (what == "interstitial" && a.size() == 2) {
    // There is no "skip" for this format: that word falls to None and is refused.
    const eng::AdOutcome o = a[1] == "ok"     ? eng::AdOutcome::Watched
                             : a[1] == "fail" ? eng::AdOutcome::Failed
                                              : eng::AdOutcome::None;
    if (o == eng::AdOutcome::None) return fail(kUsage);
    controls.ArmInterstitial(o);
    InterstitialAdController::Instance().ServeNow();
    return true;
  }
  // The number of words picks the form: "ad fill off" has two and covers everything, "ad fill
  // primary rewarded off" has four and touches one network and format.
  if (what == "fill" && a.size() == 2) {
    bool on = false;
    if (!OnOff(a[1], on)) return fail(kUsage);
    controls.SetFillAll(on);
    return true;
  }
  if (what == "fill" && a.size() == 4) {
    bool on = false;
    // All three words are checked before the controls are touched, so a bad command changes
    // nothing.
    if (!Network(a[1]) || !Format(a[2]) || !OnOff(a[3], on)) return fail(kUsage);
    controls.SetFill(a[1], a[2], on);
    return true;
  }
  if (what == "fail" && a.size() == 3) {
    if (!Network(a[1]) || !Format(a[2])) return fail(kUsage);
    controls.FailNextLoad(a[1], a[2]);
    return true;
  }
  // Must stay ahead of the general await below: "ad await idle 5" has three words just like "ad
  // await primary rewarded", and there "idle" would be refused as an unknown network.
  if (what == "await" && (a.size() == 2 || (a.size() == 3 && a[1] == "idle"))) {
    if (a[1] != "idle") return fail(kUsage);
    // Until neither backend has work running (loads, deliveries), in wall time.
    const double seconds = a.size() == 3 ? std::atof(a[2].c_str()) : 10;
    // The steady clock keeps the deadline clear of changes to the system time. Seconds may be
    // fractional: 2.5 gives 2500 ms. Text that is not a number reads as 0, so the wait gives up
    // almost at once.
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    // Adds up the work of both desktop backends; one that is not installed counts as idle.
    auto busy = [] {
      size_t n = 0;
      if (auto* p = DesktopPrimary()) n += p->Busy();
      if (auto* v = DesktopVideo()) n += v->Busy();
      return n;
    };
    // Results of one piece of work start the next (a start-up's loads): idle means nothing
    // running and nothing waiting in the main-thread queue, twice in a row.
    for (int quiet = 0; quiet < 2;) {
      // Tested before a frame, not after it: a frame that runs past the deadline still succeeds if
      // it completes the second quiet round.
      if (std::chrono::steady_clock::now() > giveUp) return fail("the ad networks are still busy");
      c.app.Frame();
      // Looked at after the frame, so work which that frame started is counted. The queue is
      // checked as well because a finished load may still have its result waiting there.
      const bool idle = busy() == 0 && eng::MainThreadQueue::Shared().Pending() == 0;
      // Any busy round starts the count again: idle, busy, idle, idle gives 1, 0, 1, 2 and only
      // then ends the loop.
      quiet = idle ? quiet + 1 : 0;
      // Sleeps only while there is work to wait for; after a first idle round the second follows
      // at once.
      if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  if (what == "await" && (a.size() == 3 || a.size() == 4)) {
    if (!Network(a[1]) || !Format(a[2])) return fail(kUsage);
    double seconds = 10;
    if (a.size() == 4) seconds = std::atof(a[3].c_str());
    // Loads take wall time: run frames until the ad is there.
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    // The ad is looked for before the deadline, so one that is already loaded succeeds without
    // running a frame, even with 0 seconds.
    while (!Loaded(a[1], a[2])) {
      if (std::chrono::steady_clock::now() > giveUp)
        return fail("no " + a[1] + " " + a[2] + " ad loaded within " +
                    (a.size() == 4 ? a[3] : std::string("10")) + " s");
      c.app.Frame();
      // Gives the loading threads time instead of spinning through frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  if (what == "delay" && a.size() == 2) {
    int ms = 0;
    auto [p, ec] = std::from_chars(a[1].data(), a[1].data() + a[1].size(), ms);
    // The number must fill the whole word: "250" passes, while "250ms" stops at the m and is
    // refused. An empty word, a value too large for an int and a negative one are refused too.
    if (ec != std::errc() || p != a[1].data() + a[1].size() || ms < 0) return fail(kUsage);
    controls.SetLoadDelayMs(ms);
    return true;
  }
  if ((what == "watch" || what == "skip" || what == "close") && a.size() == 1) {
    // Each call reports whether there was a showing it could act on; false becomes the error
    // below.
    const bool done = what == "watch"  ? ads->WatchShowing()
                      : what == "skip" ? ads->SkipShowing()
                                       : ads->CloseShowing();
    if (!done)
      return fail(what == "close" ? "no ad with a close control is showing" : "no ad is showing");
    return true;
  }
  if (what == "resume" && a.size() == 1) {
    AdOverlay* o = AdOverlay::Instance();
    // Both a missing overlay and an overlay without an open question give the same error.
    if (!o || !o->Resume()) return fail("no close question is up");
    return true;
  }
  if ((what == "background" || what == "foreground") && a.size() == 1) {
    eng::DesktopPrimaryAdNetwork* net = DesktopPrimary();
    if (!net) return fail("the primary ad network is not the desktop one");
    // The flag is true for foreground and false for background.
    net->NotifyAppState(what == "foreground");
    return true;
  }
  if (what == "request" && a.size() >= 2) {
    // Taken before the entry is appended, so it is the position the new entry will get: with two
    // requests on the list, the next has index 2.
    const size_t index = Requests().size();
    // Captures the index, not a reference to the entry: a later request can make the vector
    // reallocate, and the outcome may come many frames after this command returned.
    auto done = [index](bool ok, AdType type) {
      DriverRequest& r = Requests()[index];
      r.done = true;
      r.ok = ok;
      r.type = type;
      ++r.calls;
    };
    if (a[1] == "rewarded" && a.size() == 3) {
      // The entry goes in before the ad is asked for, since a callback that runs within the call
      // already needs it.
      Requests().push_back({"rewarded", a[2]});
      ads->_ShowRewardAd(done, a[2], "");
      return true;
    }
    if (a[1] == "interstitial" && a.size() == 2) {
      Requests().push_back({"interstitial", ""});
      ads->_ShowInterstitialAd(done);
      return true;
    }
    // Reached before anything was appended, so a malformed request leaves no open entry in the
    // dump.
    return fail(kUsage);
  }
  if (what == "banner" && a.size() == 2) {
    auto& banner = BannerViewController::Instance();
    if (a[1] == "origin")
      banner.LoadAdOrigin();
    else if (a[1] == "fold")
      banner.LoadAd();
    else if (a[1] == "show")
      banner.ShowBanner();
    else if (a[1] == "hide")
      banner.HideBanner();
    else
      return fail(kUsage);
    return true;
  }
  if (what == "appopen" && a.size() == 1) {
    // Succeeds whether or not an ad came up; the "ads" dump tells which through
    // isShowingAppOpenAd.
    AppOpenAdController::Instance().ShowAd();
    return true;
  }
  if (what == "preload" && a.size() == 1) {
    // Without a manager the command does nothing and still succeeds.
    if (AdmobManager* m = AdmobManager::GetInstance()) m->ToAdmobPreloadAds();
    return true;
  }
  // Drops the word "promo", so the callee finds its own verb at index 0. "ad promo" alone passes
  // an empty list, which ends in the usage text there.
  if (what == "promo") return PromoCommand(c, DriverArgs(a.begin() + 1, a.end()), error);
  if (what == "link" && a.size() == 2) {
    // The second argument is the package name of the Google Play store app.
    PlatformTool::Application_link(a[1], "com.android.vending");
    return true;
  }
  if (what == "quit" && a.size() == 1) {
    PlatformTool::Quit();
    return true;
  }
  // Catches unknown words and also known ones with the wrong number of arguments, such as "ad
  // delay" without a value.
  return fail(kUsage);
}

// Parses without exceptions: malformed text gives a discarded value instead of a throw.
json Parse(const std::string& text) {
  return json::parse(text, nullptr, false);
}

// Builds one object from the facade's own dump, adding the driver's requests, the state of both
// networks, the overlay, the house ads, the armed outcomes and the opened links. Parts that may
// not exist are guarded one by one, so the dump also works when only some services are up.
std::string DumpAds() {
  AdController* ads = AdController::Instance();
  json j = ads ? Parse(ads->DumpJson()) : json::object();
  j["requests"] = RequestsJson();
  const auto& inter = InterstitialAdController::Instance();
  const auto& rew = RewardedAdController::Instance();
  const auto& open = AppOpenAdController::Instance();
  const auto& banner = BannerViewController::Instance();
  const AdmobManager* admob = AdmobManager::GetInstance();
  // Without a manager the two init flags read false. "loaded" tells whether an ad handle is held
  // (0 means none) and "canShow" what the controller answers, so a difference between the two can
  // be seen.
  json primary = {{"isInit", admob && admob->isInit},
                  {"isAdmodInit", admob && admob->isAdmodInit},
                  {"isAcceptProctol", AdmobManager::isAcceptProctol},
                  {"interstitial",
                   {{"loaded", inter.interstitialAd != 0},
                    {"canShow", inter.CanShow()},
                    {"isCachingInter", inter.isCachingInter},
                    {"isShowingInterstitialAds", inter.isShowingInterstitialAds}}},
                  {"rewarded",
                   {{"loaded", rew.rewardedAd != 0},
                    {"canShow", rew.CanShow()},
                    {"isCachingReward", rew.isCachingReward},
                    {"isRewarded", rew.isRewarded},
                    {"isShowingRewardAds", rew.isShowingRewardAds}}},
                  {"appOpen",
                   {{"loaded", open.appOpenAd != 0},
                    {"canShow", open.CanShowAd()},
                    {"_expireTime", open._expireTime},
                    {"isShowingAppOpenAd", open.isShowingAppOpenAd}}},
                  {"banner",
                   {{"isBannerShow", banner.isBannerShow},
                    {"isBannerOrigin", banner.isBannerOrigin},
                    {"loaded", banner.IsBannerLoaded()},
                    {"heightPx", banner.ReturnBannerHight()},
                    {"loads", banner.loads()}}}};
  // The backend's own state appears only with a desktop network, so readers of the dump must allow
  // for the key being absent.
  if (auto* net = DesktopPrimary()) primary["backend"] = Parse(net->DumpJson());
  j["primary"] = std::move(primary);
  // Starts as an empty object so that "video" is in the dump even without a manager.
  json video = json::object();
  if (const VideoAdManager* v = VideoAdManager::GetInstance()) {
    video = {{"isInit", v->isInit},
             {"isCachingReward", v->isCachingReward},
             {"isCacheRewardFinish", v->isCacheRewardFinish},
             {"isCachingInterstitial", v->isCachingInterstitial},
             {"isCacheInterstitialFinish", v->isCacheInterstitialFinish},
             {"isShowingRewardAds", v->isShowingRewardAds},
             {"isShowingInterstitialAds", v->isShowingInterstitialAds}};
  }
  if (auto* net = DesktopVideo()) video["backend"] = Parse(net->DumpJson());
  j["video"] = std::move(video);
  // The overlay and house keys are present only while those objects exist.
  if (const AdOverlay* o = AdOverlay::Instance()) j["overlay"] = Parse(o->DumpJson());
  if (const OurAdsManager* house = OurAdsManager::Instance()) j["house"] = Parse(house->DumpJson());
  auto& c = eng::DesktopAdControls::Shared();
  j["armed"] = {{"rewarded", eng::AdOutcomeName(c.PeekRewarded())},
                {"interstitial", eng::AdOutcomeName(c.PeekInterstitial())}};
  j["links"] = eng::SystemLinks::Opened();
  // Writes compact JSON on one line. Bytes that are not valid UTF-8, which by default make the
  // library throw, are replaced, so a bad string from one service cannot lose the whole dump.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// ad promo await [SECONDS] | ad promo next | ad promo fetch INDEX (`a` without "promo").
bool PromoCommand(DriverContext& c, const DriverArgs& a, std::string& error) {
  // Called for its effect only: it starts the ad services before the promotion manager is asked
  // for.
  AdController::Instance();
  PromoManager* promo = PromoManager::Get();
  if (!promo) {
    error = "no promotion service";
    return false;
  }
  if (!a.empty() && a[0] == "await" && a.size() <= 2) {
    // Until the list was read and no picture download is left, in wall time.
    const double seconds = a.size() == 2 ? std::atof(a[1].c_str()) : 10;
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    // Both conditions are needed: before the list is read there may be no downloads to count, so a
    // count of zero alone would not prove that the pictures are in.
    while (!promo->listFetchDone() || promo->pendingDownloads() > 0) {
      if (std::chrono::steady_clock::now() > giveUp) {
        error = "the promotion list did not arrive";
        return false;
      }
      // Frames keep running so the app can go on working while the command waits.
      c.app.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  if (!a.empty() && a[0] == "next" && a.size() == 1) {
    promo->GetAppIndex();
    return true;
  }
  if (!a.empty() && a[0] == "fetch" && a.size() == 2) {
    // Does not wait, and the empty callback drops the outcome. Text that is not a number reads as
    // 0, so "fetch x" asks for the same entry as "fetch 0".
    promo->DownloadAppData(std::atoi(a[1].c_str()), [](bool, bool, bool) {});
    return true;
  }
  error = "usage: ad promo await [SECONDS] | ad promo next | ad promo fetch INDEX";
  return false;
}

// The banner picture a banner widget put on its entry; empty before it arrives.
std::string BannerSprite(const AppIcon& w) {
  // The picture is on the Image of the widget's parent, not on the widget. A sprite whose path
  // lacks "/banner" is not counted as an arrived picture, and a widget at the root, having no
  // parent, gives an empty string too.
  if (!w.isBanner) return "";
  eng::Transform* parent = w.gameObject()->transform().parent();
  const eng::Image* img = parent ? parent->gameObject().GetComponent<eng::Image>() : nullptr;
  return img && img->sprite.find("/banner") != std::string::npos ? img->sprite : "";
}

// Every promotion widget on screen, in tree order: where it sits and what it shows.
void CollectWidgets(eng::GameObject& go, const std::string& path, json& out) {
  // Returning here skips the whole subtree, so a hidden panel's widgets do not appear in the dump.
  if (!go.activeInHierarchy()) return;
  // The path names the ancestors from the root down: a root "Canvas" with a child "Icon" gives
  // "Canvas/Icon", without a leading slash.
  const std::string here = path.empty() ? go.name() : path + "/" + go.name();
  if (const AppIcon* w = go.GetComponent<AppIcon>()) {
    // These three may be null; a missing image is written as an empty string and a missing badge
    // as false.
    const eng::Image* icon = w->iconImage.get();
    const eng::Image* gif = w->gifImage.get();
    const eng::GameObject* badge = w->newIconImage.get();
    out.push_back({{"path", here},
                   {"index", w->index},
                   {"package", w->curApp.packageName},
                   {"icon", icon ? icon->sprite : ""},
                   {"gif", gif ? gif->sprite : ""},
                   {"newBadge", badge && badge->activeSelf()},
                   {"banner", BannerSprite(*w)},
                   {"alpha", w->alpha()}});
  }
  // Children come after their parent's entry and get its path, which makes the list a depth-first
  // walk in sibling order.
  for (eng::Transform* c : go.transform().children()) CollectWidgets(c->gameObject(), here, out);
}

// Starts the walk at each root of the current world with an empty path. Without a world the result
// is an empty array, not an error.
json PromoWidgetsJson() {
  json out = json::array();
  if (eng::World* world = eng::World::Current())
    for (eng::GameObject* root : world->Roots()) CollectWidgets(*root, "", out);
  return out;
}

// Null when no analytics service is installed or it is of another type, so each caller has to test
// it.
eng::AnalyticsSender* Sender() {
  return dynamic_cast<eng::AnalyticsSender*>(eng::PlatformServices::analytics());
}

// analytics send N [EVENT] | analytics flush | analytics await [SECONDS]
bool AnalyticsCommand(DriverContext& c, const DriverArgs& a, std::string& error) {
  AdController::Instance();  // the services, the sender among them
  if (a.size() >= 2 && a.size() <= 3 && a[0] == "send") {
    int n = 0;
    const auto [p, ec] = std::from_chars(a[1].data(), a[1].data() + a[1].size(), n);
    // The same whole-word check as for "ad delay": "10x", a negative count or an empty word is
    // refused before any event is sent.
    if (ec != std::errc() || p != a[1].data() + a[1].size() || n < 0) {
      error = "analytics send: N is a count";
      return false;
    }
    const std::string name = a.size() == 3 ? a[2] : "driver_event";
    // Each event carries its position as text, so "send 3" gives "0", "1" and "2" and a lost or
    // repeated one can be told apart. A count of 0 sends nothing and succeeds.
    for (int i = 0; i < n; ++i) OurGameAnalysis::Event(name, std::to_string(i));
    return true;
  }
  if (a.size() == 1 && a[0] == "flush") {
    // Without a sender there is nothing to flush, and the command still succeeds.
    if (auto* s = Sender()) s->Flush();
    return true;
  }
  if (!a.empty() && a.size() <= 2 && a[0] == "await") {
    // Until the collector acknowledged every event written, in wall time; frames keep running.
    eng::AnalyticsSender* s = Sender();
    // Refused at once: with no collector to acknowledge the events, waiting would only use up the
    // time limit.
    if (!s || s->settings().collectorUrl.empty()) {
      error = "analytics await: no collector configured";
      return false;
    }
    const double seconds = a.size() == 2 ? std::atof(a[1].c_str()) : 10;
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    // Asked before the deadline is tested, so a queue that is already empty succeeds even with 0
    // seconds.
    while (!s->WaitSent(5)) {
      if (std::chrono::steady_clock::now() > giveUp) {
        error = "analytics: events still unsent";
        return false;
      }
      c.app.Frame();
    }
    return true;
  }
  error = "usage: analytics send N [EVENT] | analytics flush | analytics await [SECONDS]";
  return false;
}

}  // namespace

// Ties the words of the driver language to the handlers above: two commands that act, and three
// dumps that return JSON text. A dump reports failure by returning no value and setting `error`,
// as the commands do with false.
VIREON_DRIVER_COMMANDS(RegisterAdCommands) {
  Driver::AddCommand("ad", AdCommand);
  Driver::AddCommand("analytics", AnalyticsCommand);
  Driver::AddDump(
      "ads",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        // DumpAds could do without the facade, but a dump with no world behind it is reported as
        // an error instead.
        if (!AdController::Instance()) {
          error = "no ad facade (no world)";
          return std::nullopt;
        }
        return DumpAds();
      });
  Driver::AddDump(
      "analytics",
      [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        json j = json::parse(OurGameAnalysis::DumpJson());
        // The queue figures are added only when the sender exists; otherwise the dump holds just
        // the game's own event record.
        if (const eng::AnalyticsSender* s = Sender())
          j["queue"] = {{"unsent", s->unsent()},
                        {"batchesSent", s->batchesSent()},
                        {"batchesFailed", s->batchesFailed()},
                        {"rejected", s->linesRejected()},
                        {"compactions", s->compactions()}};
        return j.dump();
      });
  Driver::AddDump(
      "promo",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        // Starts the services first, as in PromoCommand, so this dump works even as the first
        // command of a run.
        AdController::Instance();
        PromoManager* promo = PromoManager::Get();
        if (!promo) {
          error = "no promotion service";
          return std::nullopt;
        }
        json j = Parse(promo->DumpJson());
        // Adds what is on screen next to the manager's own state, so the two can be compared in
        // one dump.
        j["widgets"] = PromoWidgetsJson();
        return j.dump();
      });
}

}  // namespace vireon
