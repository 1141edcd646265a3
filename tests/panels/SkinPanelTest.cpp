// The skin panel through its own buttons: buying, previewing, equipping, the buy button's state,
// the video's gems and the demonstration line's trail.
#include <gtest/gtest.h>

#include "engine/io/SecureRandom.h"
#include "engine/ui/Text.h"
#include "game/panels/RewardPanelKit.h"
#include "game/panels/SkinPanel.h"
#include "game/progress/PlayerLocalData.h"
#include "tests/panels/RewardPanelWorld.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;

// Opens the skin panel in a reward-panel world and drives it by clicking skin items and buttons.
// Three things have to agree after each action: the saved skin in use, the panel's previewId (-1
// when nothing is previewed) and the skin worn by the demonstration line. Clicking a locked skin
// changes only the last two, while buying or choosing an owned skin writes the save and ends the
// preview. Saved skins and gems are set up before Open where a test needs them.
struct SkinTest : ::testing::Test {
  SkinTest() {
    // A fixed seed makes random choices repeat from run to run. The source and the last tip are
    // static, so both are set anew for each test; a tip left by an earlier test would otherwise
    // fail the "" rows.
    eng::SecureRandom::SetSource(eng::SecureRandom::Seeded(3));
    Kit::ClearLastTip();
  }
  SkinPanel* Open() {
    return static_cast<SkinPanel*>(
        t.manager->ShowPanel(UIType::SKINPANEL, false, UIType::MAINPANEL));
  }
  /// The item of a skin: "skinFrameN" on its page.
  std::string Item(int skin) {
    // Skins in page order, with frames counted from 1: skin 7 is at index 5, so its item is
    // skinFrame6.
    const int normal[9] = {0, 1, 2, 3, 6, 7, 9, 11, 12};
    for (int i = 0; i < 9; ++i)
      if (normal[i] == skin)
        return "SkinPanel/root/pages/normalScroll/content/skinFrame" + std::to_string(i + 1);
    // Frame numbers carry on from the nine of the normal page: skin 8 is at index 2, so its item
    // is skinFrame12. The two tables together hold each id from 0 to 15 once.
    const int special[7] = {4, 5, 8, 10, 13, 14, 15};
    for (int i = 0; i < 7; ++i)
      if (special[i] == skin)
        return "SkinPanel/root/pages/specialScroll/content/skinFrame" + std::to_string(i + 10);
    // Reached only for an id in neither table; the empty path then names no item.
    return "";
  }
  bool BuyInteractable(SkinPanel* p) { return p->unlockMask->interactable; }
  testing::RewardPanelWorld t;
};

struct BuyCase {
  const char* name;
  int gems;
  int ownedPurchasable;  // how many of the nine are owned before
  const char* tip;       // "" when the purchase goes through
};

class SkinBuy : public SkinTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(SkinBuy, BuysOrSaysWhy) {
  const BuyCase c = GetParam();
  // Takes the first skins of the purchasable list in order, so 8 leaves exactly its last entry to
  // buy.
  for (int i = 0; i < c.ownedPurchasable; ++i)
    PlayerLocalData::ModifOwnSkins(SkinPanel::kPurchasable[i]);
  PlayerLocalData::ModifDiamond(c.gems);
  SkinPanel* p = Open();
  ASSERT_NE(p, nullptr);
  // The owned list can hold more than the purchasable skins, so its size is compared with this
  // count and not with ownedPurchasable.
  const size_t ownedBefore = PlayerLocalData::ModifOwnSkins(-1).size();
  const int useBefore = PlayerLocalData::ModifUseSkin(-1);
  if (c.ownedPurchasable == 9) {
    // Nothing left to buy on the normal page: the button is shown but cannot be pressed, and
    // its operation says so.
    EXPECT_TRUE(p->unlockMask->gameObject()->activeInHierarchy());
    EXPECT_FALSE(BuyInteractable(p));
    EXPECT_EQ(t.Find("SkinPanel/root/unlockMask/Text")->GetComponent<eng::Text>()->color,
              Kit::kOffColor);
    // A disabled button cannot be pressed, so the handler is called directly to check that the
    // operation itself also refuses.
    p->InvokeHandler("onBuyBtnClick", "");
  } else {
    ASSERT_TRUE(t.Click("SkinPanel/root/unlockMask"));
  }
  EXPECT_EQ(Kit::LastTip(), c.tip);
  // A refusal must leave gems, owned skins and the skin in use exactly as they were.
  if (*c.tip) {
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0), c.gems);
    EXPECT_EQ(PlayerLocalData::ModifOwnSkins(-1).size(), ownedBefore);
    EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), useBefore);
    return;
  }
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), c.gems - SkinPanel::kPrice);
  ASSERT_EQ(PlayerLocalData::ModifOwnSkins(-1).size(), ownedBefore + 1);
  // A purchase adds its skin at the end of the list, so the last entry is the new one, whichever
  // was picked.
  const int bought = PlayerLocalData::ModifOwnSkins(-1).back();
  EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), bought) << "put on at once";
  EXPECT_EQ(p->lineActing->useSkin(), bought);
  EXPECT_EQ(p->previewId, -1);
}

// AllBoughtPoor fixes the order of the checks: with 100 gems and no skin left, the answer is the
// missing skin, not the missing gems. 299 and 300 gems sit on either side of the price, and
// LastOne leaves a single skin to pick.
INSTANTIATE_TEST_SUITE_P(Table, SkinBuy,
                         ::testing::Values(BuyCase{"AllBought", 500, 9, "Lack of skin"},
                                           BuyCase{"AllBoughtPoor", 100, 9, "Lack of skin"},
                                           BuyCase{"Poor", 299, 1, "Lack of gems"},
                                           BuyCase{"Exactly300", 300, 1, ""},
                                           BuyCase{"LastOne", 900, 8, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinTest, PurchaseDuringAPreviewEquipsTheNewSkinAndEndsThePreview) {
  PlayerLocalData::ModifDiamond(300);
  SkinPanel* p = Open();
  ASSERT_TRUE(t.Click(Item(7)));  // Rubik, locked: previewed
  EXPECT_EQ(p->previewId, 7);
  // The demonstration line wears the previewed skin while the save still names skin 0.
  EXPECT_EQ(p->lineActing->useSkin(), 7);
  EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), 0) << "a preview changes nothing saved";
  ASSERT_TRUE(t.Click("SkinPanel/root/unlockMask"));
  EXPECT_EQ(p->previewId, -1);
  // The purchase chooses the skin itself, so the result is read back instead of being assumed to
  // be the previewed 7.
  const int bought = PlayerLocalData::ModifOwnSkins(-1).back();
  EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), bought);
  EXPECT_EQ(p->lineActing->useSkin(), bought);
}

TEST_F(SkinTest, ChoosingAnOwnedSkinEndsThePreviewAndEquipsIt) {
  PlayerLocalData::ModifOwnSkins(3);
  SkinPanel* p = Open();
  ASSERT_TRUE(t.Click(Item(9)));
  EXPECT_EQ(p->previewId, 9);
  // Previewing does not unlock: the item keeps its lock while the line wears the skin.
  EXPECT_TRUE(t.Find(Item(9) + "/lockImg")->activeSelf());
  ASSERT_TRUE(t.Click(Item(3)));
  EXPECT_EQ(p->previewId, -1);
  EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), 3);
  EXPECT_EQ(p->lineActing->useSkin(), 3);
  // The in-use tag moves from skin 0 to skin 3, and only one of them may show it.
  EXPECT_TRUE(t.Find(Item(3) + "/tag")->activeSelf());
  EXPECT_FALSE(t.Find(Item(3) + "/lockImg")->activeSelf());
  EXPECT_FALSE(t.Find(Item(0) + "/tag")->activeSelf());
}

TEST_F(SkinTest, BuyButtonLocksWhenTheOnlyLockedSkinIsPreviewed) {
  // Leaves skin 12 as the only one still for sale.
  for (int s : SkinPanel::kPurchasable)
    if (s != 12) PlayerLocalData::ModifOwnSkins(s);
  SkinPanel* p = Open();
  EXPECT_TRUE(BuyInteractable(p));
  ASSERT_TRUE(t.Click(Item(12)));
  // The previewed skin is not counted as one that can be bought, so previewing 12 leaves nothing
  // to pick and the button locks.
  EXPECT_FALSE(BuyInteractable(p));
  ASSERT_TRUE(t.Click(Item(0)));  // owned: the preview ends
  EXPECT_TRUE(BuyInteractable(p));
}

TEST_F(SkinTest, SpecialPageShowsTheSkinInUse) {
  PlayerLocalData::ModifOwnSkins(8);
  // The skin is put in use before the panel opens, since the opening page is chosen from it: skin
  // 8 belongs to the special page, so pageNum starts at 1.
  PlayerLocalData::ModifUseSkin(8);
  SkinPanel* p = Open();
  EXPECT_EQ(p->pageNum, 1);
  EXPECT_EQ(p->specialTitle->sprite, "UI/tab_on");
  EXPECT_TRUE(t.Find(Item(8) + "/tag")->activeSelf());
  ASSERT_TRUE(t.Click("SkinPanel/root/normalTitle"));
  EXPECT_EQ(p->pageNum, 0);
  EXPECT_EQ(p->normalTitle->sprite, "UI/tab_on");
}

// The trail of the demonstration line keeps six segments, reusing the oldest.
TEST_F(SkinTest, DemonstrationLineKeepsSixSegments) {
  SkinPanel* p = Open();
  LineActing* line = p->lineActing.get();
  ASSERT_NE(line, nullptr);
  for (int skin : {0, 3, 8, 9, 11}) {
    SCOPED_TRACE(skin);
    line->RefreshSkin(skin);
    // Changing skin starts the trail again from a single segment, whatever the previous skin had
    // built up.
    EXPECT_EQ(line->tailCount(), 1);
    t.Run(0.8f);
    EXPECT_EQ(line->tailCount(), 2);
    // 8.8 s in all, enough for the count to reach its limit; without reuse of old segments it
    // would go on growing.
    t.Run(8.0f);
    EXPECT_EQ(line->tailCount(), LineActing::kMaxTails);
  }
  line->RefreshSkin(1);  // a skin without a trail
  t.Run(2.0f);
  // The old segments have to be removed, not just left behind, while the skin's own object still
  // exists.
  EXPECT_EQ(line->tailCount(), 0);
  ASSERT_NE(line->skinObject(), nullptr);
  // The newest segment follows the head; the oldest was moved to the end.
  line->RefreshSkin(0);
  t.Run(6.0f);
  eng::Transform* tails = line->LineTails.get();
  // Child order is segment age, so the last child must be the segment the line is drawing now.
  EXPECT_EQ(&tails->GetChild(tails->childCount() - 1)->gameObject(), line->LineBody.get());
}

TEST_F(SkinTest, AWatchedVideoPaysThirtyGemsWithTheVideo) {
  Open();
  ASSERT_TRUE(t.Click("SkinPanel/root/videoBtn"));
  // The answer comes a frame later; the video and its gems are one save.
  t.Run(0.1f);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 30);
  EXPECT_EQ(PlayerLocalData::ModifWatchVideoCount(0), 1);
  // Runs on past the payment: whatever the panel shows afterwards must not add the gems a second
  // time.
  t.Run(1.4f);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 30);
  EXPECT_EQ(t.placements.back(), "video_getDiamont_skinPanel");
  t.videoOk = false;
  ASSERT_TRUE(t.Click("SkinPanel/root/videoBtn"));
  t.Run(2.0f);
  // The balance stays at the 30 already earned when the second video is not watched.
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 30);
}

TEST_F(SkinTest, ClosingEndsThePreviewAndGivesTheCameraBack) {
  SkinPanel* p = Open();
  ASSERT_TRUE(t.Click(Item(7)));
  ASSERT_TRUE(t.Click("SkinPanel/root/closeBtn"));
  // The panel gets 0.3 s to finish closing before it is checked for being hidden.
  t.Run(0.3f);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(p->previewId, -1);
  // The preview scene has to go off with the panel, or it would stay active behind the next
  // screen.
  EXPECT_FALSE(p->previewRoot()->activeSelf());
}

}  // namespace
}  // namespace vireon
