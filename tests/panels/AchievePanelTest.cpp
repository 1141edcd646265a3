// The achievements through their own buttons: tasks claimable at their target, the ladder's
// marker, stage rewards paid after their fly-ins, skins and the map prize, and the red dot.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/panels/AchievePanel.h"
#include "game/panels/DialPanel.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/DataManager.h"
#include "game/progress/PlayerLocalData.h"
#include "tests/panels/RewardPanelWorld.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;

// Presses the achievement panel's own buttons in a RewardPanelWorld and checks both the player's
// record and the nodes on screen. A test first moves the counters or the task score in
// PlayerLocalData, then opens the panel, because the panel shows the state it finds on opening.
// The same Modif calls serve as readers when given a neutral argument: 0 for amounts, -1 where 0
// could be a real index, false for a flag. Task and Stage build the node paths that the clicks and
// lookups use.
struct AchieveTest : ::testing::Test {
  AchieveTest() {
    Kit::ClearLastTip();
    DataManager* d = DataManager::Instance();
    // The list belongs to the singleton and outlasts a test, so only the first test to find it
    // empty loads it.
    if (d->taskDatas.empty()) d->LoadTaskList();
  }
  AchievePanel* Open() {
    return static_cast<AchievePanel*>(
        t.manager->ShowPanel(UIType::ACHIECEPANEL, false, UIType::MAINPANEL));
  }
  // Rows count from 0 but the task nodes from 1: row 0 is "achieve1". Stage nodes count from 0
  // like their index.
  std::string Task(int row) {
    return "AchievePanel/root/ScrollView/TaskContent/achieve" + std::to_string(row + 1);
  }
  std::string Stage(int i) {
    return "AchievePanel/root/RewardScroll/RewardContent/stage" + std::to_string(i);
  }
  // Feeds the counter behind each task row: crowns on level 0, revives, watched videos, collected
  // diamonds. Any other row changes nothing.
  void SetCounter(int row, int value) {
    switch (row) {
      case 0:
        PlayerLocalData::ModifLevelCrown(0, value);
        break;
      case 1:
        PlayerLocalData::ModifReviveCount(value);
        break;
      case 2:
        PlayerLocalData::ModifWatchVideoCount(value);
        break;
      case 3:
        PlayerLocalData::ModifCollectDiamond(value);
        break;
    }
  }
  testing::RewardPanelWorld t;
};

// Each task is claimable exactly at its target; the claim raises the target by AddUpScore and
// sends the task to the end of the list.
TEST_F(AchieveTest, TaskClaimableAtItsTargetThenMovesOn) {
  const auto& tasks = DataManager::Instance()->taskDatas;
  ASSERT_EQ(tasks.size(), 4u);
  // Every counter exactly at its first target.
  for (int row = 0; row < 4; ++row) {
    SetCounter(row, tasks[row].FirstScore);
    ASSERT_EQ(AchievePanel::TaskValue(row), tasks[row].FirstScore);
  }
  // Claiming them in row order: each claimed task goes behind the ones still claimable.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const int first = tasks[row].FirstScore;
    AchievePanel* p = Open();
    eng::GameObject* node = t.Find(Task(row));
    EXPECT_TRUE(t.Find(Task(row) + "/getBtn")->activeSelf());
    EXPECT_FALSE(t.Find(Task(row) + "/countBtn")->activeSelf());
    // Tasks already claimed sit behind this one, so its highest possible index falls by one a
    // round: 3 for row 0, and 0 for row 3, which must stand first.
    EXPECT_LE(node->transform().GetSiblingIndex(), 3 - row) << "claimable tasks first";
    const int score = PlayerLocalData::ModifTaskScoreCount(0);
    ASSERT_TRUE(t.Click(Task(row) + "/getBtn"));
    EXPECT_EQ(PlayerLocalData::Record().TaskScoreGetCount[row], 1);
    EXPECT_EQ(PlayerLocalData::ModifTaskScoreCount(0), score + tasks[row].RewardScore);
    EXPECT_FALSE(t.Find(Task(row) + "/getBtn")->activeSelf());
    // The claim does not use up the counter. It still reads the first target, now measured against
    // that target plus AddUpScore.
    EXPECT_EQ(Kit::GetText(t.Find(Task(row) + "/countBtn/termText")),
              std::to_string(first) + "/" + std::to_string(first + tasks[row].AddUpScore));
    EXPECT_EQ(node->transform().GetSiblingIndex(), 3) << "moved to the end";
    // Hidden here so that the next round's Open shows the panel afresh with the new order.
    t.manager->HidePanel(UIType::ACHIECEPANEL, false);
    (void)p;
  }
}

// Where the marker stands for a task score: the stage it sits in, the fill of that stage's bar
// and its height in the stage (30 higher at score 0).
TEST_F(AchieveTest, MarkerFollowsTheScore) {
  // A stage spans 50 points: 120 is stage 2 with 20 of 50, a fill of 0.4. The last stage runs from
  // 600 to 700, so 650 fills half of it. The height is -175 * (1 - fill), which gives -105 for
  // 0.4; score 0 stands at -145 instead of -175.
  struct Case {
    int score, stage;
    float fill, y;
  };
  for (const Case c :
       {Case{0, 0, 0.0f, -145.0f}, Case{25, 0, 0.5f, -87.5f}, Case{50, 1, 0.0f, -175.0f},
        Case{120, 2, 0.4f, -105.0f}, Case{650, 12, 0.5f, -87.5f}, Case{700, 12, 1.0f, 0.0f}}) {
    SCOPED_TRACE(c.score);
    // The call adds to the score, so the difference is passed: going from 50 to 120 adds 70.
    PlayerLocalData::ModifTaskScoreCount(c.score - PlayerLocalData::ModifTaskScoreCount(0));
    AchievePanel* p = Open();
    t.Run(0.2f);
    EXPECT_EQ(p->markerStage(), c.stage);
    EXPECT_FLOAT_EQ(p->markerFill(), c.fill);
    EXPECT_FLOAT_EQ(p->markerTarget().y, c.y);
    EXPECT_EQ(Kit::GetText(&p->curScore->gameObject()), std::to_string(c.score));
    for (int i = 0; i < 13; ++i) {
      auto* item = t.Find(Stage(i))->GetComponent<TaskItem>();
      // Nothing is claimed in this test, so a stage is either claimable, from its own Score
      // upward, or locked.
      const int want = c.score >= item->Score ? TaskItem::Claimable : TaskItem::Locked;
      EXPECT_EQ(item->status(), want) << i;
    }
    t.manager->HidePanel(UIType::ACHIECEPANEL, false);
  }
}

TEST_F(AchieveTest, StageWithSeveralRewardsPaysThemAtThePressAndFliesEach) {
  PlayerLocalData::ModifTaskScoreCount(200);  // stage 3: 30 gems and a life
  AchievePanel* p = Open();
  const int gems = PlayerLocalData::ModifDiamond(0), hearts = PlayerLocalData::ModifHeart(0);
  // The flying copies become direct children of the panel, so the child count shows them: two
  // currencies with ten copies each make at least 20.
  const int childrenBefore = p->transform()->childCount();
  ASSERT_TRUE(t.Click(Stage(3) + "/getBtn"));
  EXPECT_GE(p->transform()->childCount() - childrenBefore, 20) << "ten copies per currency";
  EXPECT_FALSE(p->closeBtn->interactable) << "the fly-ins land first";
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), gems + 30);
  EXPECT_EQ(PlayerLocalData::ModifHeart(0), hearts + 1);
  t.Run(1.1f);
  EXPECT_FALSE(p->closeBtn->interactable);
  // 1.25 seconds after the press in all. The close button comes back between 1.1 and 1.25 seconds,
  // once the copies have landed.
  t.Run(0.15f);
  // The same amount as right after the press: the landing must not pay a second time.
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), gems + 30);
  EXPECT_TRUE(p->closeBtn->interactable);
  EXPECT_EQ(t.Find(Stage(3))->GetComponent<TaskItem>()->status(), TaskItem::Claimed);
  EXPECT_EQ(PlayerLocalData::ModifTaskRewardGetCount(-1), std::vector<int>{3});
}

TEST_F(AchieveTest, SkinStagePutsTheSkinOn) {
  PlayerLocalData::ModifTaskScoreCount(250);  // stage 4: "Cloud"
  Open();
  ASSERT_TRUE(t.Click(Stage(4) + "/getBtn"));
  // -1 reads the skin in use without changing it.
  EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), 4);
  const auto& owned = PlayerLocalData::ModifOwnSkins(-1);
  EXPECT_NE(std::find(owned.begin(), owned.end(), 4), owned.end());
  EXPECT_EQ(Kit::LastTip(), "Get Skin.");
}

TEST_F(AchieveTest, MapPrizeWonHereLeavesTheWheel) {
  PlayerLocalData::ModifTaskScoreCount(400);  // stage 7: the map prize
  AchievePanel* p = Open();
  ASSERT_TRUE(t.Click(Stage(7) + "/getBtn"));
  EXPECT_TRUE(p->_mapDraw->activeSelf());
  // Passing false only reads the flag; it does not clear a map already won.
  EXPECT_TRUE(PlayerLocalData::ModifDialUnlockMap(false));
  ASSERT_TRUE(t.Click("AchievePanel/mapDraw/box/backBtn"));
  EXPECT_FALSE(p->_mapDraw->activeSelf());
  const auto& unlocked = PlayerLocalData::ModifUnlockLevel(0);
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), 3), unlocked.end()) << "City";
  auto* dial =
      static_cast<DialPanel*>(t.manager->ShowPanel(UIType::DIALPANEL, false, UIType::MAINPANEL));
  ASSERT_NE(dial, nullptr);
  // The wheel has eight prizes until the map is won, here or on the wheel itself, since both use
  // the same flag.
  EXPECT_EQ(dial->SpinRandom.size(), 7u);
  for (const auto& o : dial->SpinRandom) EXPECT_NE(o.Type, DialPanel::kMapPrize);
}

TEST_F(AchieveTest, RedDotFollowsWhatCanBeClaimed) {
  EXPECT_FALSE(AchievePanel::isAchieve());
  PlayerLocalData::ModifReviveCount(1);  // task 1 reaches its first target
  EXPECT_TRUE(AchievePanel::isAchieve());
  Open();
  ASSERT_TRUE(t.Click(Task(1) + "/getBtn"));  // 20 points: no stage yet
  EXPECT_FALSE(AchievePanel::isAchieve());
  PlayerLocalData::ModifTaskScoreCount(30);  // 50: stage 0 reached
  EXPECT_TRUE(AchievePanel::isAchieve());
  // The 30 points were added behind the open panel's back, so it is opened again before the stage
  // button is pressed.
  t.manager->HidePanel(UIType::ACHIECEPANEL, false);
  Open();
  ASSERT_TRUE(t.Click(Stage(0) + "/getBtn"));
  EXPECT_FALSE(AchievePanel::isAchieve());
}

TEST_F(AchieveTest, RewardPopUpListsAStagesRewards) {
  AchievePanel* p = Open();
  // No score is added first: the pop-up only lists the rewards, so it opens for a stage that
  // cannot be claimed yet.
  ASSERT_TRUE(t.Click(Stage(8) + "/rewards"));  // 2 lives and 5 energy
  EXPECT_TRUE(p->RewardNode->activeSelf());
  eng::Transform* group = p->RewardGroup.get();
  // Counts the active children, since the group may hold more entries than this stage has rewards.
  int shown = 0;
  for (int i = 0; i < group->childCount(); ++i)
    shown += group->GetChild(i)->gameObject().activeSelf();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Kit::GetText(&group->GetChild(1)->gameObject()), "X5");
  ASSERT_TRUE(t.Click("AchievePanel/RewardNode/box/okBtn"));
  EXPECT_FALSE(p->RewardNode->activeSelf());
  // The task list folds open and shut.
  ASSERT_TRUE(t.Click("AchievePanel/root/DownBtn"));
  EXPECT_FALSE(p->IsDown);
  EXPECT_FLOAT_EQ(p->DownBtn->localScale().y, -1.0f);
  ASSERT_TRUE(t.Click("AchievePanel/root/DownBtn"));
  EXPECT_FLOAT_EQ(p->DownBtn->localScale().y, 1.0f);
}

}  // namespace
}  // namespace vireon
