// The promotion's rules without a server: the rotation, the name checks, the house-ad stamp
// and a widget whose app has a too-short package name.
#include <gtest/gtest.h>

#include "engine/platform/DesktopAppLinks.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/SystemLinks.h"
#include "game/ads/AppIcon.h"
#include "game/ads/OurAdsManager.h"
#include "game/ads/PromoManager.h"

using namespace vireon;

TEST(Promo, RotationOfThreeHandsOutTheThirdLast) {
  PromoManager m;
  m.appList.resize(3);
  for (int cycle = 0; cycle < 20; ++cycle) {
    std::vector<int> order = {m.GetAppIndex(), m.GetAppIndex(), m.GetAppIndex()};
    EXPECT_EQ(order[2], cycle == 0 ? 2 : order[2]);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));  // every app once per cycle
  }
  // The app handed out last in the first cycle stays last: the cycle repeats its own order's tail.
  PromoManager n;
  n.appList.resize(3);
  n.GetAppIndex();
  n.GetAppIndex();
  EXPECT_EQ(n.GetAppIndex(), 2);
  n.GetAppIndex();
  n.GetAppIndex();
  EXPECT_EQ(n.GetAppIndex(), 2);
}

TEST(Promo, EmptyListAnswersZero) {
  PromoManager m;
  EXPECT_EQ(m.GetAppIndex(), 0);
}

TEST(Promo, PackageNamesFitForFileNames) {
  const std::pair<const char*, bool> cases[] = {
      {"com.vireon.orbithop", true},
      {"a_b-c.d", true},
      {"", false},
      {"..", false},
      {"../x", false},
      {"/abs", false},
      {"a/b", false},
      {"a\\b", false},
      {"c:x", false},
      {"CON", false},
      {"com1.txt", false},
      {"lpt9", false},
      {".hidden", false},
      {"a..b", false},
      {"a b", false},
      {"é.x", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(PromoManager::SafePackageName(name), ok) << name;
  EXPECT_FALSE(PromoManager::SafePackageName(std::string("a\0b", 3)));
  EXPECT_FALSE(PromoManager::SafePackageName(std::string(101, 'a')));
  EXPECT_TRUE(PromoManager::SafeServerPath("V2/icons/a.png"));
  for (const char* bad :
       {"../a.png", "/etc/passwd", "http://x/a.png", "a/../../b", "a%2e%2e/b", "a b"})
    EXPECT_FALSE(PromoManager::SafeServerPath(bad)) << bad;
}

TEST(Promo, HouseAdStampIsTheGameDay) {
  // 2026-12-24 15:59:30 UTC is 23:59 in UTC+8; a minute later the next day begins.
  EXPECT_EQ(OurAdsManager::Stamp(1798127970000), 202612242359);
  EXPECT_EQ(OurAdsManager::Stamp(1798128030000), 202612250000);
}

TEST(Promo, WidgetWithAShortPackageNameDoesNothing) {
  eng::PlatformServices::SetLinks(std::make_unique<eng::DesktopAppLinks>(nullptr));
  eng::SystemLinks::ClearOpened();
  for (const auto& [pkg, opens] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"a.b", false}, {"com", false}, {"com.x", true}}) {
    AppIcon icon;
    icon.curApp.packageName = pkg;
    const size_t before = eng::SystemLinks::Opened().size();
    icon.LinkToAppStore();
    EXPECT_EQ(eng::SystemLinks::Opened().size() - before, opens ? 1u : 0u) << pkg;
  }
  eng::PlatformServices::Shutdown();
}
