/*
 * Runs the revival offer as a countdown beside several ways to pay. OnEnable resets the clock, the
 * gem price and the choice between the life and video buttons; from then on Update drains
 * TotalTime and TouchClick shortens it. The three revivals share one shape: take the payment or
 * count the video inside a RecordTransaction, raise the run's counters, call Revived, then commit.
 * A separate video button pays gems without reviving, and its state is kept by SetWatchButton in
 * the button itself.
 */
#include "game/panels/RevivePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/UiText.h"
#include "game/level/GameManager.h"
#include "game/panels/CounterHold.h"
#include "game/panels/PanelAds.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/CollectCoinsEff.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
const glm::vec4 kWatchAvailable{204 / 255.0f, 132 / 255.0f, 30 / 255.0f, 1};
const glm::vec4 kWatchUsed{136 / 255.0f, 130 / 255.0f, 122 / 255.0f, 1};

void Sound(const char* name) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}

void Tip(const std::string& text) {
  if (TipsEff* t = TipsEff::Instance()) t->ShowTipsPanel(text);
}

// Switches the whole object that carries the component; a handle that yields null is skipped.
template <class T>
void Show(const eng::Handle<T>& h, bool on) {
  if (T* c = h.get()) c->gameObject()->SetActive(on);
}
}  // namespace

void RevivePanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("TimeLab", TimeLab)("CirMask", CirMask)("TotalTime", TotalTime)("RestartBtn", RestartBtn);
  f("CloseBtn", CloseBtn)("HeartBtn", HeartBtn)("WatchBtn", WatchBtn)("watchNode", watchNode);
  f("GemsTemplate", GemsTemplate)("IsPause", IsPause);
}

void RevivePanel::Awake() {
  RegisterHandler("TouchClick", [this] { TouchClick(); });
  RegisterHandler("onHeartBtnCiick", [this] { onHeartBtnCiick(); });
  RegisterHandler("onWatchBtnCiick", [this] { onWatchBtnCiick(); });
  RegisterHandler("onRestartBtnCiick", [this] { onRestartBtnCiick(); });
  RegisterHandler("onCancelBtnCiick", [this] { onCancelBtnCiick(); });
  RegisterHandler("onWatchGetGemsCiick", [this] { onWatchGetGemsCiick(); });
  RegisterHandler("onPowerBtnCiick", [this] { onPowerBtnCiick(); });
  RegisterHandler("onDiamondBtnCiick", [this] { onDiamondBtnCiick(); });
  RegisterHandler("onLifeBtnCiick", [this] { onLifeBtnCiick(); });
  BindLinstener();
}

// Called from Awake and from every OnEnable; bound_ lets only the first call through, so reopening
// the panel does not bind the counters again.
void RevivePanel::BindLinstener() {
  if (bound_) return;
  bound_ = true;
  counters_.Bind(*this);
}

void RevivePanel::OnEnable() {
  BindLinstener();
  counters_.Write();
  if (UIManager* m = UIManager::Instance()) m->ShowPanel(UIType::USERDATAPANEL, false);
  // An earlier opening may have left the gem video's button disabled after its payout.
  SetWatchButton(true);
  IsPause = false;
  Show(CloseBtn, false);
  TotalTime = GameConfig::reviveTime;
  Draw(TotalTime);
  // The label shows what onRestartBtnCiick will charge, because both pass the same run counter to
  // Price: after one gem revival both give 15 + 5 * 1 = 20.
  if (eng::Button* b = RestartBtn.get())
    if (b->transform()->childCount() > 0)
      if (auto* t =
              b->transform()->GetChild(0)->gameObject().GetComponentInChildren<eng::Text>(true))
        t->text = fmt::format("X{}", Price(GameManager::Instance()->DiamondRevivedCount));
  // A change of 0 just reads the count. Exactly one of the two buttons below is shown: the life
  // while there is one to spend, the video otherwise.
  const bool noLives = PlayerLocalData::ModifHeart(0) <= 0;
  Show(HeartBtn, !noLives);
  Show(WatchBtn, noLives);
}

// The number is rounded, not cut: 4.6 reads "5" and 0.4 already reads "0" while the ring still
// shows a sliver.
void RevivePanel::Draw(float left) {
  if (eng::Text* t = TimeLab.get()) t->text = fmt::format("{:.0f}", left);
  if (eng::Image* ring = CirMask.get()) ring->fillAmount = left / GameConfig::reviveTime;
}

void RevivePanel::Update() {
  UIManager* m = UIManager::Instance();
  // Returning before the subtraction is what holds the clock: time spent in these panels is not
  // deducted, and the countdown resumes from the same value.
  if (m && (m->IsActive(UIType::POWERPANEL) || m->IsActive(UIType::DIAMONDPANEL) ||
            m->IsActive(UIType::LIFEPANEL))) {
    IsPause = true;
    return;
  }
  // Reached on the pass after the clock runs out and on later ones too. It also clears the
  // overshoot: 0.010 left minus a 0.016 s frame gives -0.006, which the clamp below draws as 0 and
  // this branch then stores as 0.
  if (TotalTime <= 0) {
    Show(CloseBtn, true);
    IsPause = true;
    TotalTime = 0;
    Draw(0);
    return;
  }
  TotalTime -= eng::Time::deltaTime;
  Draw(std::max(TotalTime, 0.0f));
}

void RevivePanel::TouchClick() {
  Sound("tap");
  if (TotalTime <= 0) {
    TotalTime = 0;
    Draw(0);
  } else {
    // This may go below zero: 0.4 becomes -0.6, which the next unheld Update turns into 0 along
    // with showing the close button.
    TotalTime -= 1;
  }
}

// The common tail of the three revivals. Callers have already taken the payment and raised the
// run's counters, and they commit after it returns, so the revive count added here falls within
// their transaction. The reported progress is capped: a gamePercent of 1.02 is sent as 100.
void RevivePanel::Revived(const char* kind) {
  GameManager& gm = *GameManager::Instance();
  // Each revive undoes a death: where it happened, and how the player paid.
  PanelAds::Event("Revive", fmt::format("Level{:02d}", gm.curLevelID), kind,
                  RunPoint{gm.endTime, std::min(gm.gamePercent, 1.0f) * 100});
  gm.IsRevive = true;
  hidePanel();
  if (UIManager* m = UIManager::Instance()) m->ShowPanel(UIType::MAINPANEL, true);
  PlayerLocalData::ModifReviveCount(1);
}

void RevivePanel::onHeartBtnCiick() {
  Sound("tap");
  RecordTransaction tx;
  // A failed Spend leaves before any counter is raised or Commit is reached, so the panel stays
  // open and the countdown goes on.
  if (!tx.Spend(&PlayerData::Heart, 1)) {
    Tip(UiText::Get("tip.lack_of_energys"));
    return;
  }
  GameManager::Instance()->RevivedCount += 1;
  Revived("life");
  tx.Commit();
}

void RevivePanel::onWatchBtnCiick() {
  Sound("tap");
  // The answer comes through a callback, so it holds a handle instead of a bare `this`: if the
  // panel is gone by then, get() yields null and nothing is granted.
  eng::Handle<RevivePanel> self(this);
  PanelAds::ShowRewardAd(
      [self](bool ok) {
        RevivePanel* s = self.get();
        if (!ok || !s) return;
        RecordTransaction tx;
        PlayerLocalData::ModifWatchVideoCount(1);
        GameManager::Instance()->RevivedCount += 1;
        s->Revived("video");
        tx.Commit();
      },
      "video_get_videoRevive_revivePanel");
}

void RevivePanel::onRestartBtnCiick() {
  Sound("tap");
  GameManager& gm = *GameManager::Instance();
  // Read before the counter is raised: the second gem revival costs 15 + 5 * 1 = 20, and the
  // counter then moves to 2, which makes the next one 25.
  const int price = Price(gm.DiamondRevivedCount);
  RecordTransaction tx;
  if (!tx.Spend(&PlayerData::Diamond, price)) {
    Tip(UiText::Get("tip.lack_of_gems"));
    return;
  }
  gm.RevivedCount += 1;
  gm.DiamondRevivedCount += 1;
  StopAllCoroutines();
  Revived("gems");
  tx.Commit();
}

void RevivePanel::onCancelBtnCiick() {
  Sound("tap");
  StopAllCoroutines();
  UIManager* m = UIManager::Instance();
  if (!m) return;
  m->HidePanel(UIType::REVIVEPANEL, true);
  // The result panel may already be up, in which case it is not opened a second time.
  if (!m->IsActive(UIType::SUCCEDPANEL)) m->ShowPanel(UIType::SUCCEDPANEL, true);
}

void RevivePanel::onWatchGetGemsCiick() {
  Sound("tap");
  // One press, one video: the button waits for the outcome.
  SetWatchButton(false);
  eng::Handle<RevivePanel> self(this);
  PanelAds::ShowRewardAd(
      [self](bool ok) {
        RevivePanel* s = self.get();
        if (!s) return;
        // An unfinished video gives the button back for another try; a paid one leaves it disabled
        // until the next OnEnable.
        if (!ok) {
          s->SetWatchButton(true);
          return;
        }
        Sound("reward");
        {
          RecordTransaction tx;
          PlayerLocalData::ModifWatchVideoCount(1);
          s->AddCoin();
          // The 50 here must match the amount AddCoin grants.
          CounterHold::Hold(CounterHold::Currency::Diamond, 50, 1.2f);
          tx.Commit();
        }
        // Only the fly-in depends on these lookups. The gems are committed by now, so a missing
        // node costs the picture and not the reward.
        eng::Transform* btn = s->watchNode.get() ? s->watchNode->Find("watchBtn") : nullptr;
        eng::Transform* to = s->counters_.DiamondIcon();
        if (eng::GameObject* gem = s->GemsTemplate.get(); gem && btn && to)
          CollectCoinsEff::CollectCoin3D(*s->gameObject(), s->World2ToUI(btn->position()),
                                         s->World2ToUI(to->position()), *gem);
        s->SetWatchButton(false);
      },
      "video_get_Diamond_revivePanel");
}

void RevivePanel::AddCoin() {
  PlayerLocalData::ModifDiamond(50);
}

void RevivePanel::onPowerBtnCiick() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance())
    m->ShowPanel(UIType::POWERPANEL, false, UIType::ACHIECEPANEL);
}

void RevivePanel::onDiamondBtnCiick() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance(); m && !m->IsActive(UIType::DIAMONDPANEL))
    m->ShowPanel(UIType::DIAMONDPANEL, false, UIType::REVIVEPANEL);
}

void RevivePanel::onLifeBtnCiick() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance(); m && !m->IsActive(UIType::LIFEPANEL))
    m->ShowPanel(UIType::LIFEPANEL, false, UIType::ACHIECEPANEL);
}

// Differs from HidePanel only in the case of its first letter, so it is a separate method and no
// override.
void RevivePanel::hidePanel() {  // NOLINT(bugprone-virtual-near-miss): as declared
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::REVIVEPANEL, true);
}

// The result is in this panel's local space; both ends of the gem fly-in go through here so that
// they share one space.
glm::vec3 RevivePanel::World2ToUI(glm::vec3 position) const {
  return transform()->InverseTransformPoint(position);
}

// Acts on the "watchBtn" below watchNode, which pays gems, and not on the WatchBtn field, which
// revives.
void RevivePanel::SetWatchButton(bool available) {
  eng::Transform* btn = watchNode.get() ? watchNode->Find("watchBtn") : nullptr;
  if (!btn) return;
  if (auto* b = btn->gameObject().GetComponent<eng::Button>()) b->interactable = available;
  if (eng::Transform* label = btn->Find("Text"))
    if (auto* t = label->gameObject().GetComponent<eng::Text>())
      t->color = available ? kWatchAvailable : kWatchUsed;
}

}  // namespace vireon
