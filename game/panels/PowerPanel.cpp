/*
 * Gives energy for a rewarded video, limited per day, or for gems. Both ways follow the same path:
 * one RecordTransaction covers the price or the day's count together with the energy, and the
 * sound and fly-in start only after Commit. RefreshUI rereads the day's count and sets the watch
 * button; DailyPowerCount then carries that count between the handlers.
 */
#include "game/panels/PowerPanel.h"

#include <algorithm>
#include <string>

#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/UiText.h"
#include "game/panels/CounterHold.h"
#include "game/panels/DailyVideos.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/CollectCoinsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
const glm::vec4 kAvailable{204 / 255.0f, 132 / 255.0f, 30 / 255.0f, 1};
const glm::vec4 kUsed{136 / 255.0f, 130 / 255.0f, 122 / 255.0f, 1};

void Sound(const char* name) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}

// Ties the general daily-video rules to the energy records: the count, the time of the last video
// and the reset, with the panel's own limit.
constexpr DailyVideos kVideos({&PlayerLocalData::ModifDailyPowerCount,
                               &PlayerLocalData::ModifLastDailyPowerTime,
                               &PlayerLocalData::ResetDailyPowerCount},
                              PowerPanel::kDailyVideos);
}  // namespace

// Sets both whether the button reacts and the colour of its "Text" child; a button without that
// label still changes state.
void PowerPanel::ButtonInteractable(eng::Button* button, bool on) {
  if (!button) return;
  button->interactable = on;
  if (eng::Transform* label = button->transform()->Find("Text"))
    if (auto* t = label->gameObject().GetComponent<eng::Text>()) t->color = on ? kAvailable : kUsed;
}

// Greys the label when the allowance is spent but keeps the button pressable, so that a press can
// still reach onAdBtnClick and show the daily-limit tip.
void PowerPanel::ShowAllowance(eng::Button* button, bool available) {
  ButtonInteractable(button, available);
  if (button) button->interactable = true;
}

void PowerPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("WatchCount", WatchCount)("WatchBtn", WatchBtn)("darwNum", darwNum);
  f("DailyPowerCount", DailyPowerCount);
}

void PowerPanel::Awake() {
  RegisterHandler("onAdBtnClick", [this] { onAdBtnClick(); });
  RegisterHandler("onExchangeBtnClick",
                  [this](std::string_view arg) { onExchangeBtnClick(arg == "1" ? 1 : 2); });
  RegisterHandler("onDiamondBtnCiick", [this] { onDiamondBtnCiick(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  BindLinstener();
}

// Called from both Awake and RefreshUI; the flag makes the counters bind once, whichever comes
// first.
void PowerPanel::BindLinstener() {
  if (bound_) return;
  bound_ = true;
  counters_.Bind(*this);
}

void PowerPanel::RefreshUI() {
  BindLinstener();
  // Sibling position 14, or the last one when there are fewer children: 20 children give 14, 10
  // give 9.
  if (UIManager* m = UIManager::Instance())
    transform()->SetSiblingIndex(std::min(14, m->transform()->childCount() - 1));
  darwNum = 0;
  counters_.Write();
  if (!PlayerLocalData::Loaded()) return;
  DailyPowerCount = kVideos.Today();
  ShowAllowance(WatchBtn.get(), kVideos.Available(DailyPowerCount));
  if (eng::Text* t = WatchCount.get()) t->text = std::to_string(kVideos.Left(DailyPowerCount));
}

void PowerPanel::onAdBtnClick() {
  if (!PlayerLocalData::Loaded()) return;
  // Counts afresh at the press instead of using DailyPowerCount, which may date from the last
  // refresh.
  if (!kVideos.Available(kVideos.Today())) {
    RewardPanelKit::Tip(UiText::Get(PanelAds::kDailyLimit));
    return;
  }
  // One press, one video: the button waits for the outcome.
  ButtonInteractable(WatchBtn.get(), false);
  eng::Handle<PowerPanel> self(this);
  PanelAds::ShowRewardAd(
      [self](bool ok) {
        PowerPanel* s = self.get();
        if (!s) return;
        if (!ok) {
          // No reward was earned, so the day's count stays as it was and the button is pressable
          // again.
          ShowAllowance(s->WatchBtn.get(), kVideos.Available(s->DailyPowerCount));
          return;
        }
        {
          // The video, the day's count and the energy are one save, before the fly-in.
          RecordTransaction tx;
          PlayerLocalData::ModifWatchVideoCount(1);
          s->DailyPowerCount = kVideos.Watched();
          CollectCoin(kVideoEnergy);
          CounterHold::Hold(CounterHold::Currency::Power, kVideoEnergy, 1.2f);
          tx.Commit();
        }
        Sound("reward");
        s->FlyEnergy();
        s->darwNum = kVideoEnergy;
        if (eng::Text* t = s->WatchCount.get())
          t->text = std::to_string(kVideos.Left(s->DailyPowerCount));
        ShowAllowance(s->WatchBtn.get(), kVideos.Available(s->DailyPowerCount));
      },
      "video_get_energy_powerPanel");
}

// Type 1 gives 5 energy and any other type 10; the handler turns every argument except "1" into 2.
void PowerPanel::onExchangeBtnClick(int type) {
  const int amount = type == 1 ? 5 : 10;
  {
    RecordTransaction tx;
    // A failed Spend leaves before Commit, so no energy is added and only the tip appears.
    if (!tx.Spend(&PlayerData::Diamond, kExchangePrice)) {
      Sound("tap");
      RewardPanelKit::Tip(UiText::Get("tip.lack_of_gems"));
      return;
    }
    CollectCoin(amount);
    CounterHold::Hold(CounterHold::Currency::Power, amount, 1.2f);
    tx.Commit();
  }
  darwNum = amount;
  Sound("reward");
  FlyEnergy();
}

// Ignores zero and negative amounts, so it can only add energy. Both callers run it inside their
// open transaction.
void PowerPanel::CollectCoin(int amount) {
  if (amount > 0) PlayerLocalData::ModifPower(amount);
}

void PowerPanel::onDiamondBtnCiick() {
  if (UIManager* m = UIManager::Instance(); m && !m->IsActive(UIType::DIAMONDPANEL))
    m->ShowPanel(UIType::DIAMONDPANEL, false, LastPanelType);
}

// Only asks the manager to close the panel; the object is switched off in OnHide.
void PowerPanel::HidePanel() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::POWERPANEL, true);
}

void PowerPanel::OnHide(bool) {
  Sound("popOut");
  gameObject()->SetActive(false);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainShow, this, false);
}

// Purely visual, since the energy is already saved: without a power counter or its "icon" child it
// simply does nothing. The icon's world position is converted to this panel's local space, to
// match the start point at the panel's origin.
void PowerPanel::FlyEnergy() {
  eng::Transform* icon = counters_.power.get() ? counters_.power->Find("icon") : nullptr;
  if (!icon) return;
  const glm::vec3 end = transform()->InverseTransformPoint(icon->position());
  CollectCoinsEff::CollectCoin(*gameObject(), glm::vec3(0.0f), end, icon->gameObject(),
                               &icon->gameObject());
}

}  // namespace vireon
