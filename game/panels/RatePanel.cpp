/*
 * Runs the star request: showing it hides the user data panel, starts the star animation and hides
 * the close control until a deadline that Update polls. Picking a star and pressing close both end
 * in Close, which swaps this panel for the main and user data panels.
 */
#include "game/panels/RatePanel.h"

#include <charconv>

#include "engine/time/Time.h"
#include "game/core/TimeUtil.h"
#include "game/panels/PanelKit.h"
#include "game/panels/StarRating.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"

namespace vireon {

void RatePanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("Stars", Stars)("star_null", star_null)("star_full", star_full)("CloseBtn", CloseBtn);
  f("closeDelay", closeDelay);
}

void RatePanel::Awake() {
  RegisterHandler("onStarClick", [this](std::string_view arg) {
    // from_chars leaves n at 0 when the text is no number, so the range check drops bad input
    // along with numbers outside 1 to 5.
    int n = 0;
    std::from_chars(arg.data(), arg.data() + arg.size(), n);
    if (n >= 1 && n <= 5) onStarClick(n);
  });
  RegisterHandler("onCloseBtnClick", [this] { onCloseBtnClick(); });
}

void RatePanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::USERDATAPANEL, true);
  if (eng::Transform* s = Stars.get()) StarRating::Play(*s, star_full, star_null);
  PanelKit::Show(CloseBtn.get(), false);
  closeAt_ = eng::Time::time + closeDelay;
}

void RatePanel::OnHide(bool animation) {
  if (eng::Transform* s = Stars.get()) StarRating::Stop(*s);
  UIBase::OnHide(animation);
}

void RatePanel::Update() {
  eng::Transform* close = CloseBtn.get();
  // The small tolerance accepts a frame whose time falls a rounding error short of the deadline.
  if (close && !close->gameObject().activeSelf() && eng::Time::time >= closeAt_ - 1e-6)
    PanelKit::Show(close, true);
}

void RatePanel::onStarClick(int starNum) {
  StarRating::Rate(Stars.get(), starNum, star_full, star_null);
  Close();
}

void RatePanel::onCloseBtnClick() {
  PanelKit::Tap();
  if (PlayerLocalData::Loaded()) PlayerLocalData::ModifLastRateTime(TimeUtil::GetCurrentTime());
  Close();
}

void RatePanel::Close() {
  UIManager* m = UIManager::Instance();
  m->HidePanel(UIType::RATEPANEL, true);
  m->ShowPanel(UIType::MAINPANEL, true);
  m->ShowPanel(UIType::USERDATAPANEL, true);
}

}  // namespace vireon
