/*
 * Shows the player's record against two tables, tasks and score stages, which Awake copies from
 * DataManager and builds the ladder from. OnShow and each claim redraw both lists from the record,
 * so the widgets hold no progress of their own. A claim first writes the record in one
 * transaction, then plays its effects. curRewardData picks the stage for both the pop-up and the
 * claim, so it is set before either runs. pending_ counts running fly-ins, and the close button's
 * interactable flag, which follows it, decides whether OnHide may close the panel.
 */
#include "game/panels/AchievePanel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/UiText.h"
#include "game/level/GameManager.h"
#include "game/panels/CounterHold.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/DataManager.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;

constexpr float kStageHeight = 177;
constexpr float kTaskRow = 140;

// Passing -1 is how this code reads the claimed list. The claim stores stage.ID while
// RefreshLadder and isAchieve ask by row position, so the table's IDs have to run 0, 1, 2 in row
// order.
bool Claimed(int stage) {
  const auto& list = PlayerLocalData::ModifTaskRewardGetCount(-1);
  return std::find(list.begin(), list.end(), stage) != list.end();
}
void SetAnchored(eng::Transform& t, glm::vec2 p) {
  if (auto* rt = t.gameObject().GetComponent<eng::RectTransform>()) rt->SetAnchoredPosition(p);
}
/// The skin a stage reward kind gives, or -1.
int SkinOfKind(int kind) {
  // Kinds 1 to 3 are currencies and 6 is the map, so they give -1 like an unknown kind. Kind 7
  // gives skin 10, so kind and skin numbers are not interchangeable.
  return kind == 4 ? 4 : kind == 5 ? 5 : kind == 7 ? 10 : -1;
}
void UnlockCity() {
  const int city = GameConfig::LevelIdOf("City");
  if (city >= 0) PlayerLocalData::ModifUnlockLevel(city);
}
}  // namespace

void AchievePanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("closeBtn", closeBtn)("TaskContent", TaskContent)("ScrollView", ScrollView);
  f("DownBtn", DownBtn)("RewardScroll", RewardScroll)("RewardContent", RewardContent);
  f("itemTemplate", itemTemplate)("curScore", curScore)("_mapDraw", _mapDraw);
  f("RewardNode", RewardNode)("RewardGroup", RewardGroup)("Icons", Icons);
}

// The Modif calls take an amount to add, so passing 0 just reads the counter. A record that is not
// loaded yet, or an unknown row, counts as 0.
int AchievePanel::TaskValue(int row) {
  if (!PlayerLocalData::Loaded()) return 0;
  switch (row) {
    case 0: {
      const auto& crowns = PlayerLocalData::Record().LevelCrown;
      int sum = 0;
      for (int c : crowns) sum += c;
      return sum;
    }
    case 1:
      return PlayerLocalData::ModifReviveCount(0);
    case 2:
      return PlayerLocalData::ModifWatchVideoCount(0);
    case 3:
      return PlayerLocalData::ModifCollectDiamond(0);
    default:
      return 0;
  }
}

// The target grows by a fixed step per claim: with FirstScore 5 and AddUpScore 3, a task claimed
// twice asks for 5 + 3 * 2 = 11. A row the record has no entry for counts as never claimed.
int AchievePanel::TaskTarget(const TaskData& task, int row) {
  const auto& counts = PlayerLocalData::Record().TaskScoreGetCount;
  const int claims = row >= 0 && row < static_cast<int>(counts.size()) ? counts[row] : 0;
  return task.FirstScore + task.AddUpScore * claims;
}

// Reads the tables from DataManager and not from a panel's copies, because it is static and has to
// answer without a panel. While the tables are empty the answer is false.
bool AchievePanel::isAchieve() {
  if (!PlayerLocalData::Loaded() || !DataManager::HasInstance()) return false;
  const DataManager* d = DataManager::Instance();
  for (size_t i = 0; i < d->taskDatas.size() && i < 4; ++i)
    if (TaskValue(static_cast<int>(i)) >= TaskTarget(d->taskDatas[i], static_cast<int>(i)))
      return true;
  const int s = PlayerLocalData::ModifTaskScoreCount(0);
  for (size_t i = 0; i < d->taskRewardDatas.size(); ++i)
    if (s >= d->taskRewardDatas[i].Score && !Claimed(static_cast<int>(i))) return true;
  return false;
}

void AchievePanel::Awake() {
  // Text that is not a number becomes 0 through atoi, and onGetBtnClick pays nothing for 0 because
  // its rows start at 1.
  RegisterHandler("onGetBtnClick", [this](std::string_view arg) {
    onGetBtnClick(std::atoi(std::string(arg).c_str()));
  });
  // An empty argument keeps the stage chosen before; a number replaces it.
  RegisterHandler("ShowRewardNode", [this](std::string_view arg) {
    if (!arg.empty()) curRewardData = std::atoi(std::string(arg).c_str());
    ShowRewardNode();
  });
  RegisterHandler("BackPanel", [this] { BackPanel(); });
  RegisterHandler("onDownBtnClick", [this] { onDownBtnClick(); });
  RegisterHandler("onBackBtnClick", [this] { onBackBtnClick(); });
  RegisterHandler("onPlayBtnClick", [this] { onPlayBtnClick(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  Kit::RegisterCounterButtons(*this, true, true, true);

  DataManager* data = DataManager::Instance();
  if (data && data->taskDatas.empty() && data->taskRewardDatas.empty()) data->LoadTaskList();
  if (data) {
    // These are copies taken once, so a table reloaded later does not reach a panel that is
    // already awake.
    tasks_ = data->taskDatas;
    stages_ = data->taskRewardDatas;
  }
  if (tasks_.size() != 4)
    eng::log::Warn("AchievePanel: the task table has {} rows, 4 expected", tasks_.size());
  Kit::WriteCounters(*this, false, true, true);
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, this, [this](eng::Component*) {
    Kit::WriteCounters(*this, false, true, true);
  });

  eng::Transform* content = TaskContent.get();
  for (size_t i = 0; content && i < tasks_.size(); ++i) {
    eng::GameObject* node = Kit::At(&content->gameObject(), fmt::format("achieve{}", i + 1));
    Kit::SetText(Kit::At(node, "details"), tasks_[i].Details);
    Kit::SetText(Kit::At(node, "score"), fmt::format("+{}", tasks_[i].RewardScore));
  }

  eng::GameObject* tpl = itemTemplate.get();
  eng::Transform* ladder = RewardContent.get();
  const int n = static_cast<int>(stages_.size());
  for (int i = 0; tpl && ladder && i < n; ++i) {
    eng::GameObject* go = world().Instantiate(*tpl, ladder);
    go->SetName(fmt::format("stage{}", i));
    go->SetActive(true);
    // Stage 0 lies at the bottom and the last one at the top: with three stages the heights are
    // -531, -354 and -177.
    SetAnchored(go->transform(), {360.0f, kStageHeight * i - kStageHeight * n});
    auto* item = go->GetComponent<TaskItem>();
    if (!item) continue;
    item->Init(stages_[i]);
    if (eng::Button* b = item->getBtn.get()) {
      // The index is captured by value, and curRewardData is set first because onGetRewardBtnClick
      // takes its stage from there.
      b->AddListener([this, i] {
        curRewardData = i;
        onGetRewardBtnClick();
      });
      b->gameObject()->SetActive(false);
    }
    // Tapping a stage's rewards lists them in the pop-up.
    if (eng::Transform* r = item->rewards.get())
      if (auto* b = r->gameObject().GetComponent<eng::Button>())
        b->AddListener([this, i] {
          curRewardData = i;
          ShowRewardNode();
        });
    items.emplace_back(item);
  }
  if (auto* rt = ladder ? ladder->gameObject().GetComponent<eng::RectTransform>() : nullptr)
    rt->SetSizeDelta({rt->sizeDelta().x, kStageHeight * (n + 1)});
  if (eng::ScrollRect* s = RewardScroll.get()) s->StopMovement();
}

void AchievePanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  Kit::WriteCounters(*this, false, true, false);
  RefreshTasks();
  RefreshLadder();
  ScrollLadder();
}

// Places rows by their current sibling order, at -78, -218, -358 and so on, so it has to run after
// RefreshTasks has reordered them.
void AchievePanel::PlaceTasks() {
  eng::Transform* content = TaskContent.get();
  if (!content) return;
  for (int i = 0; i < content->childCount(); ++i)
    SetAnchored(*content->GetChild(i), {0.0f, -kTaskRow / 2 - 8 - kTaskRow * i});
}

// Rows are found by name, since their sibling order changes here. Each claimable row moves to the
// front and each other row to the back, in turn, so claimable rows end up in reverse: with tasks 1
// and 3 ready the order becomes 3, 1, 2, 4.
void AchievePanel::RefreshTasks() {
  eng::Transform* content = TaskContent.get();
  if (!content) return;
  for (size_t i = 0; i < tasks_.size() && i < 4; ++i) {
    eng::GameObject* node = Kit::At(&content->gameObject(), fmt::format("achieve{}", i + 1));
    if (!node) continue;
    const int v = TaskValue(static_cast<int>(i));
    const int t = TaskTarget(tasks_[i], static_cast<int>(i));
    eng::GameObject* countBtn = Kit::At(node, "countBtn");
    Kit::SetText(Kit::At(countBtn, "termText"), std::to_string(v) + "/" + std::to_string(t));
    const bool ready = v >= t;
    Kit::SetActive(Kit::At(node, "getBtn"), ready);
    Kit::SetActive(countBtn, !ready);
    // Claimable tasks first.
    if (ready)
      node->transform().SetAsFirstSibling();
    else
      node->transform().SetAsLastSibling();
  }
  PlaceTasks();
}

// Walks up the ladder to the first stage the points do not reach, puts the marker there and stops.
// This needs the stage scores in ascending order. Stages below it are filled at once; the marker's
// own bar is animated by MoveMarker.
void AchievePanel::RefreshLadder() {
  const int s = PlayerLocalData::ModifTaskScoreCount(0);
  eng::Transform* marker = curScore.get();
  eng::GameObject* markerText = marker ? Kit::Child(&marker->gameObject(), 0) : nullptr;
  for (size_t k = 0; k < items.size(); ++k) {
    TaskItem* item = items[k].get();
    if (!item) continue;
    const int score = item->Score;
    if (s < score) {
      float fill, y;
      // A stage of 700 or more is drawn as the span from 600 to 700, twice as wide as the others:
      // 650 points give a fill of 0.5 and a height of -87.5.
      if (score >= 700) {
        fill = (s - 600) / 100.0f;
        y = fill * 175 - 175;
      } else {
        // Stage k is taken to span 50 * k to 50 * (k + 1) points. With 120 points at k = 2 the
        // fill is 20 / 50 = 0.4 and y is -30 / 50 * 175 = -105, measured down from the item's top.
        fill = (s - 50.0f * k) / 50.0f;
        y = (s - 50.0f * k - 50) / 50.0f * 175;
        // With no points the marker would sit at -175; this lifts it to -145.
        if (s == 0) y += 30;
      }
      markerTarget_ = {110.0f, y};
      markerFill_ = fill;
      markerStage_ = static_cast<int>(k);
      Kit::SetText(markerText, std::to_string(s));
      item->GetStatusUpdatea(TaskItem::Locked);
      StartCoroutine(MoveMarker(items[k], fill, markerTarget_));
      // The stages above stay locked.
      for (size_t j = k + 1; j < items.size(); ++j)
        if (TaskItem* up = items[j].get()) {
          up->GetStatusUpdatea(TaskItem::Locked);
          if (eng::Image* p = up->progress.get()) p->fillAmount = 0;
        }
      return;
    }
    if (eng::Image* p = item->progress.get()) p->fillAmount = 1;
    item->GetStatusUpdatea(Claimed(static_cast<int>(k)) ? TaskItem::Claimed : TaskItem::Claimable);
    // Every stage is reached, so no unreached one took the marker: it goes to the top of the last
    // item, with that bar full.
    if (k + 1 == items.size()) {
      markerTarget_ = {110.0f, 0.0f};
      markerFill_ = 1;
      markerStage_ = static_cast<int>(k);
      Kit::SetText(markerText, std::to_string(s));
      StartCoroutine(MoveMarker(items[k], 1.0f, markerTarget_));
    }
  }
}

// Slides the marker for 0.1 s as a child of the stage item, then hands it back to the ladder.
// Handles are checked again after each wait because the objects may be gone by then.
eng::Coroutine AchievePanel::MoveMarker(eng::Handle<TaskItem> item, float fill, glm::vec2 to) {
  eng::Transform* marker = curScore.get();
  TaskItem* it = item.get();
  if (!marker || !it) co_return;
  // Local positions only: the panel may still be popping in from scale 0.
  auto* rt = marker->gameObject().GetComponent<eng::RectTransform>();
  auto* itemRt = it->gameObject()->GetComponent<eng::RectTransform>();
  const glm::vec2 itemTop = itemRt ? itemRt->anchoredPosition() : glm::vec2(0.0f);
  // The marker starts under the ladder, so taking off the item's height turns its position into
  // the item's own coordinates. The last step adds that height back: an item at -354 and a target
  // of -105 give -459.
  glm::vec2 from = rt ? rt->anchoredPosition() - glm::vec2(0.0f, itemTop.y) : to;
  // A start that is not a finite number would spoil every step of the slide, so the marker then
  // starts at its target.
  if (!std::isfinite(from.x) || !std::isfinite(from.y)) from = to;
  marker->SetParent(it->transform(), false);
  marker->SetAsLastSibling();
  eng::Image* bar = it->progress.get();
  const float fill0 = bar ? bar->fillAmount : fill;
  const double start = eng::Time::time;
  // The position is set before the wait and the fill after it, so the loop ends with the bar at
  // its final fill but the marker one step short. The placement after the loop finishes the move.
  for (float t = 0; t < 1.0f;) {
    if (rt && curScore.get()) rt->SetAnchoredPosition(from + (to - from) * t);
    co_await eng::NextFrame{};
    t = std::min(1.0f, static_cast<float>((eng::Time::time - start) / 0.1));
    if (bar && item.get()) bar->fillAmount = fill0 + (std::clamp(fill, 0.0f, 1.0f) - fill0) * t;
  }
  // Back under the ladder, drawn above every stage, at the same place.
  if (curScore.get() && RewardContent.get()) {
    curScore->SetParent(RewardContent.get(), false);
    curScore->SetAsLastSibling();
    if (rt) rt->SetAnchoredPosition({to.x, itemTop.y + to.y});
  }
}

// The wanted position is the share of 700 points less one stage. Near either end it snaps to 0 or
// 1: with 10 stages and 350 points it is 0.5 - 0.1 = 0.4, between the limits 0.3 and 0.6, so it
// stays. In that middle range a difference of up to 0.05 is not worth a scroll. The check for no
// stages also keeps 1.0f / n from dividing by zero.
void AchievePanel::ScrollLadder() {
  eng::ScrollRect* scroll = RewardScroll.get();
  const int n = static_cast<int>(stages_.size());
  if (!scroll || n == 0) return;
  const float a = 1.0f / n;
  float target = PlayerLocalData::ModifTaskScoreCount(0) / 700.0f - a;
  const bool low = target <= 3 * a, high = target >= 1 - 4 * a;
  if (low) target = 0;
  if (high) target = 1;
  if (!low && !high && std::abs(target - scroll->verticalNormalizedPosition()) <= 0.05f) return;
  StartCoroutine(ScrollTo(target));
}

eng::Coroutine AchievePanel::ScrollTo(float target) {
  co_await eng::WaitSeconds{0.5f};
  eng::ScrollRect* scroll = RewardScroll.get();
  if (!scroll) co_return;
  // Read after the half-second wait, so the scroll starts from wherever the list stands by then.
  const float from = scroll->verticalNormalizedPosition();
  const double start = eng::Time::time;
  for (float t = 0; t < 1.0f;) {
    co_await eng::NextFrame{};
    t = std::min(1.0f, static_cast<float>((eng::Time::time - start) / 0.1));
    if (RewardScroll.get()) RewardScroll->SetVerticalNormalizedPosition(from + (target - from) * t);
  }
}

// Buttons count tasks from 1, the record from 0. The claim count and the points are changed in one
// transaction, so a claim is not saved without its points. Both lists are redrawn because the
// claim moves the task's target as well as the ladder's score.
void AchievePanel::onGetBtnClick(int type) {
  Kit::PlaySound("reward");
  if (type >= 1 && type <= 4 && type <= static_cast<int>(tasks_.size())) {
    RecordTransaction tx;
    PlayerLocalData::ModifTaskScoreGetCount(type - 1);
    PlayerLocalData::ModifTaskScoreCount(tasks_[type - 1].RewardScore);
    tx.Commit();
  }
  RefreshTasks();
  RefreshLadder();
}

void AchievePanel::onGetRewardBtnClick() {
  if (curRewardData < 0 || curRewardData >= static_cast<int>(stages_.size())) return;
  const TaskRewardData& stage = stages_[curRewardData];
  // Stops a second press from paying the same stage again.
  if (Claimed(stage.ID)) return;
  bool map = false;
  {
    // The stage's mark and every one of its rewards are one save, before the fly-ins.
    RecordTransaction tx;
    PlayerLocalData::ModifTaskRewardGetCount(stage.ID);
    for (size_t i = 0; i < stage.RewardType.size(); ++i) {
      const int kind = stage.RewardType[i];
      // A reward without an amount in RewardNum counts as 0.
      const int amount = i < stage.RewardNum.size() ? stage.RewardNum[i] : 0;
      using C = CounterHold::Currency;
      if (kind == 1) PlayerLocalData::ModifDiamond(amount);
      if (kind == 2) PlayerLocalData::ModifPower(amount);
      if (kind == 3) PlayerLocalData::ModifHeart(amount);
      // The currency is in the record already; the hold gets the same amount and the same delay
      // that Pay waits, so the two have to change together.
      if (kind >= 1 && kind <= 3)
        CounterHold::Hold(kind == 1   ? C::Diamond
                          : kind == 2 ? C::Power
                                      : C::Heart,
                          amount, kPayDelay);
      if (const int skin = SkinOfKind(kind); skin >= 0) {
        PlayerLocalData::ModifOwnSkins(skin);
        PlayerLocalData::ModifUseSkin(skin);
      }
      if (kind == 6) {
        // Won and unlocked together: closing the box any way cannot lose the level.
        PlayerLocalData::ModifDialUnlockMap(true);
        UnlockCity();
        map = true;
      }
    }
    tx.Commit();
  }
  // Only effects from here on: the record is committed, so nothing in this loop may pay again.
  for (size_t i = 0; i < stage.RewardType.size(); ++i) {
    const int kind = stage.RewardType[i];
    if (kind >= 1 && kind <= 3) {
      Kit::FlyTo(*this, glm::vec3(0.0f), kind == 1 ? "diamond" : kind == 2 ? "power" : "heart");
      // The close button waits for the fly-ins to land.
      Kit::SetInteractable(closeBtn.get(), false);
      // One Pay runs per fly-in. With three currencies pending_ rises to 3, and only the last Pay
      // to finish, at 0, frees the close button.
      ++pending_;
      StartCoroutine(Pay(kind, 0));
    } else if (SkinOfKind(kind) >= 0) {
      Kit::Tip(UiText::Get("tip.get_skin"));
    }
  }
  if (map) Kit::SetActive(_mapDraw.get(), true);
  Kit::PlaySound("reward");
  RefreshTasks();
  RefreshLadder();
  Kit::SetActive(RewardNode.get(), false);
}

eng::Coroutine AchievePanel::Pay(int, int) {
  // Paid at the press; the wait is the fly-in's.
  co_await eng::WaitSeconds{kPayDelay};
  if (--pending_ <= 0) {
    pending_ = 0;
    Kit::SetInteractable(closeBtn.get(), true);
  }
}

void AchievePanel::ShowRewardNode() {
  Kit::PlaySound("tap");
  if (curRewardData < 0 || curRewardData >= static_cast<int>(stages_.size())) return;
  Kit::SetActive(RewardNode.get(), true);
  eng::Transform* group = RewardGroup.get();
  if (!group || group->childCount() == 0) return;
  const TaskRewardData& stage = stages_[curRewardData];
  // Lines are cloned from the first child until there are enough, and kept for later stages;
  // surplus ones are hidden below. A group with no child has nothing to clone, hence the return
  // above.
  while (group->childCount() < static_cast<int>(stage.RewardType.size()))
    world().Instantiate(group->GetChild(0)->gameObject(), group);
  for (int i = 0; i < group->childCount(); ++i) {
    eng::GameObject& line = group->GetChild(i)->gameObject();
    const bool used = i < static_cast<int>(stage.RewardType.size());
    line.SetActive(used);
    if (!used) continue;
    SetAnchored(line.transform(), {0.0f, 60.0f - 110.0f * i});
    const int kind = stage.RewardType[i];
    if (eng::GameObject* icon = Kit::At(&line, "icon")) {
      // A kind outside Icons leaves the line's sprite as it was.
      if (auto* img = icon->GetComponent<eng::Image>();
          img && kind >= 1 && kind <= static_cast<int>(Icons.size()))
        img->sprite = Icons[kind - 1];
      // Set for every kind, because a reused line may still carry the map's 0.6 scale.
      icon->transform().SetLocalScale(glm::vec3(kind == 6 ? 0.6f : 1.0f));
    }
    const int amount = i < static_cast<int>(stage.RewardNum.size()) ? stage.RewardNum[i] : 0;
    Kit::SetText(Kit::At(&line, "num"), fmt::format("X{}", amount));
  }
}

void AchievePanel::BackPanel() {
  Kit::SetActive(RewardNode.get(), false);
}

// A press while IsDown is true opens the list to 560 and flips the arrow; the next one folds it to
// 150. After a press, IsDown being true therefore means folded.
void AchievePanel::onDownBtnClick() {
  Kit::PlaySound("tap");
  const bool was = IsDown;
  IsDown = !IsDown;
  if (auto* rt = ScrollView.get() ? ScrollView->GetComponent<eng::RectTransform>() : nullptr)
    rt->SetSizeDelta(was ? glm::vec2(720, 560) : glm::vec2(720, 150));
  if (eng::Transform* arrow = DownBtn.get()) arrow->SetLocalScale({1.0f, was ? -1.0f : 1.0f, 1.0f});
}

void AchievePanel::onBackBtnClick() {
  Kit::PlaySound("tap");
  UnlockCity();
  Kit::SetActive(_mapDraw.get(), false);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainRefresh, this, false);
}

// The level is written to the game manager, the session and the record before MainToLevel is
// posted, so its listeners find it in place. If there is no "City" level, only the map box closes.
void AchievePanel::onPlayBtnClick() {
  Kit::PlaySound("tap");
  Kit::SetActive(_mapDraw.get(), false);
  const int city = GameConfig::LevelIdOf("City");
  if (city < 0) return;
  if (GameManager* gm = GameManager::Instance()) gm->curLevelID = city;
  UISession::Get().SetCurLevelID(city);
  PlayerLocalData::SetCurrentLevel(city);
  UISession::Get().SetMainPanelLevel(city);
  HidePanel();
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainToLevel, this, false);
}

void AchievePanel::HidePanel() {
  Kit::PlaySound("tap");
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::ACHIECEPANEL, true);
}

// The notice goes out even when closing is refused, and HidePanel posts it too, so listeners have
// to cope with repeats. While fly-ins are due the close button is not interactable and the panel
// stays active; Pay only frees the button, so the panel has to be closed again afterwards.
void AchievePanel::OnHide(bool) {
  Kit::PlaySound("popOut");
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
  // Payments still due keep the panel open.
  if (closeBtn.get() && !closeBtn->interactable) return;
  gameObject()->SetActive(false);
}

}  // namespace vireon
