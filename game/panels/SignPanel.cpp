/*
 * Pays one sign-in reward per claim and shows the week's progress. Each showing runs Refresh,
 * which reads the claims made so far, chooses the calendar and layout of the current cycle and
 * marks the days. The number of claims in SignRate doubles as the index of today's entry, so it
 * links the record, the calendar and the day nodes. A claim is saved first, then animated, and
 * Finish closes the panel or leaves it open for the skin. claiming_ blocks further presses from a
 * claim until the next Refresh or a refused video.
 */
#include "game/panels/SignPanel.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/io/Log.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/panels/CounterHold.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;
// Finish waits the same 1.2 seconds before it goes on, so change both together.
constexpr float kFlySeconds = 1.2f;  // a fly-in's way into its counter

// Indexes 0 to 6 are the days and 7 is the footer. A missing layout or an index outside its
// children gives null.
eng::GameObject* Day(eng::Transform* layout, int i) {
  if (!layout || i < 0 || i >= layout->childCount()) return nullptr;
  return &layout->GetChild(i)->gameObject();
}
/// The today highlight: first child of the day node's first child.
eng::GameObject* Highlight(eng::GameObject* day) {
  return Kit::Child(Kit::Child(day, 0), 0);
}
}  // namespace

void SignPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("Items1", Items1)("Items2", Items2)("DoubleBtn", DoubleBtn)("ClaimBtn", ClaimBtn);
  f("ExtraDraw", ExtraDraw);
}

void SignPanel::Awake() {
  InitSignDrawInfo();
  RegisterHandler("OnClaimBtnClick", [this] { OnClaimBtnClick(); });
  RegisterHandler("OnDoubleBtnClick", [this] { OnDoubleBtnClick(); });
  RegisterHandler("OnUseSkinBtnClick", [this] { OnUseSkinBtnClick(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  Kit::RegisterCounterButtons(*this, true, true, true);
  Kit::WriteCounters(*this);
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, this,
                                       [this](eng::Component*) { Kit::WriteCounters(*this); });
}

// Each entry is {Type, Count}. The last Type also tells Claim which cycle has just ended: gems (1)
// for the first, energy (2) for the later ones. Changing the type of either seventh entry
// therefore changes the week's bonus.
void SignPanel::InitSignDrawInfo() {
  SignDrawArray1 = {{0, 5}, {1, 50}, {3, 1}, {2, 10}, {1, 50}, {3, 2}, {1, 50}};
  SignDrawArray2 = {{2, 10}, {1, 50}, {3, 1}, {0, 5}, {1, 50}, {3, 2}, {2, 10}};
}

void SignPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  Refresh();
}

// Puts the panel back to its resting state before marking anything, because the same object is
// shown again with the leftovers of the last claim. Without a loaded record it changes nothing.
void SignPanel::Refresh() {
  if (!PlayerLocalData::Loaded()) return;
  claiming_ = false;
  SetButtons(true);
  Kit::SetActive(ExtraDraw.get(), false);
  if (Items1.get()) Items1->gameObject().SetActive(false);
  if (Items2.get()) Items2->gameObject().SetActive(false);
  SignRate = PlayerLocalData::ModifSignRate(0);
  // One flag chooses both the layout and the calendar, so the amounts paid match the days drawn.
  const bool first = PlayerLocalData::ModifFirstWeekSign(true);
  useItem = first ? Items1 : Items2;
  UseSignDrawArray = first ? SignDrawArray1 : SignDrawArray2;
  eng::Transform* layout = useItem.get();
  if (!layout) {
    eng::log::Error("SignPanel: the template has no {}", first ? "Items1" : "Items2");
    return;
  }
  layout->gameObject().SetActive(true);
  const int claimed = static_cast<int>(SignRate.size());
  // With two claims made, days 0 and 1 get the claimed mark (child 4) and the highlight goes to
  // day 2.
  for (int i = 0; i < 7; ++i) {
    eng::GameObject* day = Day(layout, i);
    Kit::SetActive(Highlight(day), false);
    Kit::SetActive(Kit::Child(day, 4), i < claimed);
    Kit::SetActive(Kit::At(day, "burst"), false);
  }
  if (eng::GameObject* today = Highlight(Day(layout, claimed))) {
    today->SetActive(true);
    if (auto* a = today->GetComponent<eng::Animator>(); a && a->HasState("loop")) a->Play("loop");
  }
  WriteFooter(claimed);
}

void SignPanel::WriteFooter(int claimed) {
  eng::GameObject* footer = Day(useItem.get(), 7);
  Kit::SetText(Kit::At(footer, "count"), std::to_string(claimed) + "/7");
}

void SignPanel::SetButtons(bool on) {
  Kit::SetInteractable(ClaimBtn.get(), on);
  Kit::SetInteractable(DoubleBtn.get(), on);
}

// Takes the day's index from before the claim, hence the + 1 in the footer: claiming day index 2
// writes "3/7".
void SignPanel::ShowClaim(int day) {
  eng::GameObject* node = Day(useItem.get(), day);
  if (eng::GameObject* h = Highlight(node))
    if (auto* a = h->GetComponent<eng::Animator>()) a->Play("stop");
  Kit::SetActive(Kit::At(node, "burst"), true);
  WriteFooter(day + 1);
}

void SignPanel::PlayFly(int type) {
  switch (type) {
    case 1:
      Kit::FlyTo(*this, glm::vec3(0.0f), "diamond");
      break;
    case 2:
      Kit::FlyTo(*this, glm::vec3(0.0f), "power");
      break;
    case 3:
      Kit::FlyTo(*this, glm::vec3(0.0f), "heart");
      break;
    default:
      break;  // unlimited energy has no icon to fly
  }
}

void SignPanel::OnClaimBtnClick() {
  // Kept in a local because Claim replaces SignRate with a list one longer, while the animations
  // still need the index of the day just paid.
  const int n = static_cast<int>(SignRate.size());
  if (claiming_ || n >= static_cast<int>(UseSignDrawArray.size())) return;
  claiming_ = true;
  Kit::PlaySound("reward");
  SetButtons(false);
  const bool skin = Claim(false, false);
  ShowClaim(n);
  PlayFly(UseSignDrawArray[n].Type);
  if (n == 6) PlayFly(1);
  StartCoroutine(Finish(skin));
}

// Nothing is paid at the press. The reward, its doubling and the day's mark all wait for the
// video's answer, and a refusal gives both buttons back.
void SignPanel::OnDoubleBtnClick() {
  const int n = static_cast<int>(SignRate.size());
  if (claiming_ || n >= static_cast<int>(UseSignDrawArray.size())) return;
  claiming_ = true;
  SetButtons(false);
  // The panel can be destroyed while the video plays, so the callback holds a handle and checks
  // it.
  eng::Handle<SignPanel> self(this);
  PanelAds::ShowRewardAd(
      [self, n](bool ok) {
        SignPanel* p = self.get();
        if (!p) return;
        if (!ok) {
          p->claiming_ = false;
          p->SetButtons(true);
          return;
        }
        Kit::PlaySound("reward");
        const bool skin = p->Claim(true, true);
        p->ShowClaim(n);
        p->PlayFly(p->UseSignDrawArray[n].Type);
        p->StartCoroutine(p->Finish(skin));
      },
      "video_get_double_signPanel");
}

// Needs fewer claims than calendar entries, which both button handlers check first, since the
// entry is read without a range check.
bool SignPanel::Claim(bool doubled, bool video) {
  const int n = static_cast<int>(SignRate.size());
  const SignDraw draw = UseSignDrawArray[n];
  // Only the day's reward doubles, not the week's bonus. An entry {0, 5} doubled gives 10 minutes,
  // which is 600000 ms from now.
  const int amount = doubled ? draw.Count * 2 : draw.Count;
  bool skin = false;
  // The day's reward, its mark and the week's bonus are one save, made at the press.
  RecordTransaction tx;
  if (video) PlayerLocalData::ModifWatchVideoCount(1);
  switch (draw.Type) {
    case 0:
      // Measured from now: a running period is replaced, not extended.
      PlayerLocalData::ModifInfinitePowerTime(TimeUtil::GetCurrentTime() +
                                              static_cast<int64_t>(amount) * 60000);
      break;
    case 1:
      PlayerLocalData::ModifDiamond(amount);
      // The gems are already in the record; the hold keeps them off the counter until the fly-in
      // lands.
      CounterHold::Hold(CounterHold::Currency::Diamond, amount, kFlySeconds);
      break;
    case 2:
      PlayerLocalData::ModifPower(amount);
      CounterHold::Hold(CounterHold::Currency::Power, amount, kFlySeconds);
      break;
    case 3:
      PlayerLocalData::ModifHeart(amount);
      CounterHold::Hold(CounterHold::Currency::Heart, amount, kFlySeconds);
      break;
    default:
      break;
  }
  SignRate = PlayerLocalData::ModifSignRate(TimeUtil::GetCurrentTime());
  // The list now includes today's claim, so a size of 7 means the week has just been completed.
  // Clearing the first-week flag makes the next Refresh take the later cycle.
  if (SignRate.size() > 6) {
    PlayerLocalData::ModifFirstWeekSign(false);
    if (draw.Type == 1) {
      // The first cycle's bonus: the skin, and the panel stays open for "use it".
      PlayerLocalData::ModifOwnSkins(kSignSkin);
      skin = true;
    } else if (draw.Type == 2) {
      PlayerLocalData::ModifDiamond(kLaterBonusGems);
      CounterHold::Hold(CounterHold::Currency::Diamond, kLaterBonusGems, kFlySeconds);
    }
  }
  tx.Commit();
  return skin;
}

eng::Coroutine SignPanel::Finish(bool skin) {
  // Already saved: the wait lets the fly-in land.
  co_await eng::WaitSeconds{1.2f};
  if (skin) {
    Kit::SetActive(ExtraDraw.get(), true);
    co_return;
  }
  // Without the skin the panel closes by itself, 1.5 seconds after the claim.
  co_await eng::WaitSeconds{0.3f};
  HidePanel();
}

// The skin became owned in Claim; here it is only put on.
void SignPanel::OnUseSkinBtnClick() {
  Kit::PlaySound("tap");
  PlayerLocalData::ModifUseSkin(kSignSkin);
  HidePanel();
}

void SignPanel::HidePanel() {
  UIManager* m = UIManager::Instance();
  if (m) {
    m->HidePanel(UIType::SIGNPANEL, true);
    m->ShowPanel(UIType::MAINPANEL, false, UIType::SIGNPANEL);
  }
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainFristRefresh, this,
                                                       false);
}

void SignPanel::OnHide(bool) {
  Kit::PlaySound("tap");
  gameObject()->SetActive(false);
}

}  // namespace vireon
