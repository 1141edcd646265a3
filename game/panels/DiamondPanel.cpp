/*
 * Gives gems for watched videos within a daily allowance. OnEnable fetches today's count, which
 * starts over on a new day, and from it sets the button and the number left. A press checks the
 * allowance again and plays a video, and a success is saved before the icons fly. DailyGemsCount
 * is the panel's copy of the count, used to set the button again after either outcome.
 */
#include "game/panels/DiamondPanel.h"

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
#include "game/panels/PowerPanel.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/CollectCoinsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
void Sound(const char* name) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}

// Holds only function pointers and the limit; the count itself lives in the player record.
constexpr DailyVideos kVideos({&PlayerLocalData::ModifDailyGemsCount,
                               &PlayerLocalData::ModifLastDailyGemsTime,
                               &PlayerLocalData::ResetDailyGemsCount},
                              DiamondPanel::kDailyVideos);
}  // namespace

void DiamondPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("WatchCount", WatchCount)("WatchBtn", WatchBtn)("darwNum", darwNum);
  f("DailyGemsCount", DailyGemsCount);
}

void DiamondPanel::Awake() {
  RegisterHandler("onAdBtnClick", [this] { onAdBtnClick(); });
  RegisterHandler("onPowerBtnCiick", [this] { onPowerBtnCiick(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  BindLinstener();
}

void DiamondPanel::BindLinstener() {
  // Awake and OnEnable both call this, and the flag keeps the second call from adding another
  // refresh listener.
  if (bound_) return;
  bound_ = true;
  counters_.Bind(*this);
}

void DiamondPanel::OnEnable() {
  BindLinstener();
  // Takes place 14, or the last one when the manager has fewer children: with 10 children the
  // index is 9.
  if (UIManager* m = UIManager::Instance())
    transform()->SetSiblingIndex(std::min(14, m->transform()->childCount() - 1));
  darwNum = 0;
  counters_.Write();
  if (!PlayerLocalData::Loaded()) return;
  DailyGemsCount = kVideos.Today();
  PowerPanel::ShowAllowance(WatchBtn.get(), kVideos.Available(DailyGemsCount));
  if (eng::Text* t = WatchCount.get()) t->text = std::to_string(kVideos.Left(DailyGemsCount));
}

void DiamondPanel::onAdBtnClick() {
  if (!PlayerLocalData::Loaded()) return;
  // Asks for today's count again, since midnight may have passed while the panel was open.
  if (!kVideos.Available(kVideos.Today())) {
    RewardPanelKit::Tip(UiText::Get(PanelAds::kDailyLimit));
    return;
  }
  // One press, one video: the button waits for the outcome.
  PowerPanel::ButtonInteractable(WatchBtn.get(), false);
  // The panel may be gone when the video ends; the callback then gets null and does nothing.
  eng::Handle<DiamondPanel> self(this);
  PanelAds::ShowRewardAd(
      [self](bool ok) {
        DiamondPanel* s = self.get();
        if (!s) return;
        if (!ok) {
          PowerPanel::ShowAllowance(s->WatchBtn.get(), kVideos.Available(s->DailyGemsCount));
          return;
        }
        {
          // The video, the day's count and the gems are one save, before the fly-in.
          RecordTransaction tx;
          PlayerLocalData::ModifWatchVideoCount(1);
          // Adds one to the stored count and returns the new total, so the panel's copy matches
          // the record.
          s->DailyGemsCount = kVideos.Watched();
          CollectCoin(kVideoGems);
          // The hold has to be in place before the commit: the save redraws the counters, which
          // would otherwise show the gems before their icons land.
          CounterHold::Hold(CounterHold::Currency::Diamond, kVideoGems, 1.2f);
          tx.Commit();
        }
        Sound("reward");
        // Without a gem icon only the fly-in is skipped, as the gems are already saved.
        if (eng::Transform* icon = s->counters_.DiamondIcon())
          CollectCoinsEff::CollectCoin(*s->gameObject(), glm::vec3(0.0f),
                                       s->transform()->InverseTransformPoint(icon->position()),
                                       icon->gameObject(), &icon->gameObject());
        s->darwNum = kVideoGems;
        if (eng::Text* t = s->WatchCount.get())
          t->text = std::to_string(kVideos.Left(s->DailyGemsCount));
        PowerPanel::ShowAllowance(s->WatchBtn.get(), kVideos.Available(s->DailyGemsCount));
      },
      "video_get_diamond_gemsPanel");
}

void DiamondPanel::CollectCoin(int amount) {
  if (amount > 0) PlayerLocalData::ModifDiamond(amount);
}

void DiamondPanel::onPowerBtnCiick() {
  UIManager* m = UIManager::Instance();
  if (!m) return;
  // The energy panel gets this panel's own LastPanelType, so it is told of the panel that came
  // before, not of this one.
  m->ShowPanel(UIType::POWERPANEL, false, LastPanelType);
  m->HidePanel(UIType::DIAMONDPANEL, true);
}

void DiamondPanel::HidePanel() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::DIAMONDPANEL, true);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
}

void DiamondPanel::OnHide(bool) {
  Sound("popOut");
  gameObject()->SetActive(false);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainShow, this, false);
}

}  // namespace vireon
