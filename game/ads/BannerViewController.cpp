/*
 * Owns the primary network's banner and swaps it between the standard and the collapsible ad unit.
 * The load methods set isBannerOrigin and go through Create, which throws away the old banner and
 * starts a load; the result comes back through AdThread::OnMain. Loading and showing are separate
 * steps, and a click on the banner loads the same form again.
 */
#include "game/ads/BannerViewController.h"

#include <cmath>

#include "engine/io/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdThread.h"
#include "game/core/GameConfig.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {
namespace {
eng::PrimaryAdNetwork* Net() {
  return eng::PlatformServices::primaryAds();
}
}  // namespace

BannerViewController& BannerViewController::Instance() {
  static BannerViewController c;
  return c;
}

bool BannerViewController::HasBanner() const {
  return Net() && Net()->HasBanner();
}

void BannerViewController::Create(bool collapsible) {
  eng::PrimaryAdNetwork* net = Net();
  net->DestroyBanner();
  loaded_ = false;
  // The safe area is the whole window on the desktop; one pixel per unit.
  const glm::vec2 screen = eng::UiSystem::ScreenSize();
  // Rounds to whole pixels and never goes below 1: 1079.6 gives 1080, and a width of 0 or less
  // falls back to 720.
  const int width = std::max(1, static_cast<int>(std::lround(screen.x > 0 ? screen.x : 720.0f)));
  const auto& ids = GameConfig::hosts().ads;
  net->CreateBanner(collapsible ? ids.collapsibleBannerId : ids.bannerId, width);
  const int generation = ++generation_;
  net->LoadBanner(
      collapsible,
      [this, generation](const std::string& error) {
        AdThread::OnMain([this, generation, error] {
          // Every Create raises generation_, so the late result of a replaced banner cannot mark
          // the new one as loaded.
          if (generation != generation_) return;
          if (!error.empty()) {
            eng::log::Info("banner failed to load: {}", error);
            return;
          }
          loaded_ = true;
          ++loads_;
          eng::log::Info("banner loaded ({})", isBannerOrigin ? "standard" : "collapsible");
        });
      },
      [this] { AdThread::OnMain([this] { Reload(); }); });
}

void BannerViewController::LoadAdOrigin() {
  // An existing banner stops the call only if it already has this form; the collapsible one is
  // replaced.
  if (!Net() || !Net()->CanRequestAds() || (HasBanner() && isBannerOrigin)) return;
  isBannerOrigin = true;
  Create(false);
}

void BannerViewController::LoadAd() {
  if (!Net() || !Net()->CanRequestAds() || (HasBanner() && !isBannerOrigin)) return;
  isBannerOrigin = false;
  Create(true);
}

void BannerViewController::DefaultLoadAd() {
  if (!Net() || !Net()->CanRequestAds()) return;
  Create(!isBannerOrigin);
}

void BannerViewController::Reload() {
  if (!Net()) return;
  eng::log::Info("banner clicked, reloading it");
  DefaultLoadAd();
}

void BannerViewController::ShowBanner() {
  const bool terms =
      PlayerLocalData::ModifIsProtocolNew(false) || PlayerLocalData::ModifIsProtocol(false);
  // Either protocol flag is enough. The test is that a banner exists, not that its load has
  // finished.
  if (!terms || !Net() || !Net()->CanRequestAds() || !HasBanner()) return;
  Net()->ShowBanner();
  isBannerShow = true;
}

void BannerViewController::HideBanner() {
  // HasBanner is also false without a network, which makes the call below it valid.
  if (!HasBanner()) return;
  Net()->HideBanner();
  isBannerShow = false;
}

int BannerViewController::ReturnBannerHight() const {
  return HasBanner() ? Net()->BannerHeightPx() : 0;
}

}  // namespace vireon
