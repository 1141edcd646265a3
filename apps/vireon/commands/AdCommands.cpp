// Driver commands on ads: arm the outcome of the next showing, fill and failures per network
// and format, act on a showing, and dump the ads state and this run's analytics events.
#include <nlohmann/json.hpp>

#include "apps/vireon/Driver.h"
#include "engine/platform/DesktopAdControls.h"
#include "game/ads/AdController.h"
#include "game/ads/OurGameAnalysis.h"

namespace vireon {
namespace {

constexpr const char* kUsage =
    "usage: ad rewarded ok|skip|fail | ad interstitial ok|fail | ad fill on|off | "
    "ad watch|skip|close | ad request rewarded PLACEMENT | ad request interstitial";

// Requests made from the driver, as a panel would make them, with their outcomes.
struct DriverRequest {
  std::string kind;
  std::string placement;
  bool done = false;
  bool ok = false;
  AdType type = AdType::Admob;
};
std::vector<DriverRequest>& Requests() {
  static std::vector<DriverRequest> requests;
  return requests;
}

std::string RequestsJson() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& r : Requests()) {
    nlohmann::json j;
    j["kind"] = r.kind;
    j["placement"] = r.placement;
    j["done"] = r.done;
    if (r.done) {
      j["ok"] = r.ok;
      j["type"] = AdTypeName(r.type);
    }
    list.push_back(std::move(j));
  }
  return list.dump();
}

bool OnOff(const std::string& s, bool& out) {
  if (s == "on") return out = true, true;
  if (s == "off") return out = false, true;
  return false;
}

bool AdCommand(DriverContext&, const DriverArgs& a, std::string& error) {
  auto& controls = eng::DesktopAdControls::Shared();
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (a.empty()) return fail(kUsage);
  const std::string& what = a[0];
  if (what == "rewarded" && a.size() == 2) {
    if (a[1] == "ok")
      controls.ArmRewarded(eng::AdOutcome::Watched);
    else if (a[1] == "skip")
      controls.ArmRewarded(eng::AdOutcome::Skipped);
    else if (a[1] == "fail")
      controls.ArmRewarded(eng::AdOutcome::Failed);
    else
      return fail(kUsage);
    return true;
  }
  if (what == "interstitial" && a.size() == 2) {
    if (a[1] == "ok")
      controls.ArmInterstitial(eng::AdOutcome::Watched);
    else if (a[1] == "fail")
      controls.ArmInterstitial(eng::AdOutcome::Failed);
    else
      return fail(kUsage);
    return true;
  }
  if (what == "fill" && a.size() == 2) {
    bool on = false;
    if (!OnOff(a[1], on)) return fail(kUsage);
    controls.SetFillAll(on);
    return true;
  }
  if (what == "request" && a.size() >= 2) {
    AdController* ads = AdController::Instance();
    if (!ads) return fail("no ad facade (no world)");
    const size_t index = Requests().size();
    auto done = [index](bool ok, AdType type) {
      DriverRequest& r = Requests()[index];
      r.done = true;
      r.ok = ok;
      r.type = type;
    };
    if (a[1] == "rewarded" && a.size() == 3) {
      Requests().push_back({"rewarded", a[2]});
      ads->_ShowRewardAd(done, a[2], "");
      return true;
    }
    if (a[1] == "interstitial" && a.size() == 2) {
      Requests().push_back({"interstitial", ""});
      ads->_ShowInterstitialAd(done);
      return true;
    }
    return fail(kUsage);
  }
  if ((what == "watch" || what == "skip" || what == "close") && a.size() == 1) {
    AdController* ads = AdController::Instance();
    if (!ads) return fail("no ad facade (no world)");
    const bool done = what == "watch"  ? ads->WatchShowing()
                      : what == "skip" ? ads->SkipShowing()
                                       : ads->CloseShowing();
    if (!done) return fail("no ad is showing");
    return true;
  }
  return fail(kUsage);
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterAdCommands) {
  Driver::AddCommand("ad", AdCommand);
  Driver::AddDump(
      "ads",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        AdController* ads = AdController::Instance();
        if (!ads) {
          error = "no ad facade (no world)";
          return std::nullopt;
        }
        nlohmann::json j = nlohmann::json::parse(ads->DumpJson());
        j["requests"] = nlohmann::json::parse(RequestsJson());
        return j.dump();
      });
  Driver::AddDump(
      "analytics",
      [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return OurGameAnalysis::DumpJson();
      });
}

}  // namespace vireon
