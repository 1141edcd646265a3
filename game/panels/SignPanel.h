#pragma once
// The daily sign-in calendar: seven days, one claim a day, plain or doubled by a rewarded
// video. The first cycle (layout Items1) ends with the sign-in skin, every later cycle (Items2)
// with 100 gems. When the panel opens is the boot's and the main panel's rule; the panel only
// records each claim's time.
#include <cstdint>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/ui/Button.h"
#include "game/ui/UIBase.h"

namespace vireon {

/// One calendar entry.
struct SignDraw {
  int32_t Type = 0;   ///< 0 unlimited energy (minutes), 1 gems, 2 energy, 3 lives
  int32_t Count = 0;  ///< amount (minutes for Type 0)
};

class SignPanel : public UIBase {
  ENG_COMPONENT(SignPanel)
 public:
  static constexpr int kSignSkin = 8;  ///< "Panda": the first cycle's seventh-day bonus
  static constexpr int kLaterBonusGems = 100;

  eng::Handle<eng::Transform> Items1;  ///< first-cycle layout: 7 day nodes, then the footer
  eng::Handle<eng::Transform> Items2;  ///< later-cycle layout
  eng::Handle<eng::Button> DoubleBtn;
  eng::Handle<eng::Button> ClaimBtn;
  eng::Handle<eng::GameObject> ExtraDraw;  ///< the skin bonus with its use-skin button

  std::vector<SignDraw> SignDrawArray1;    ///< first cycle, day 1 first
  std::vector<SignDraw> SignDrawArray2;    ///< later cycles
  eng::Handle<eng::Transform> useItem;     ///< the layout in use
  std::vector<SignDraw> UseSignDrawArray;  ///< the calendar in use
  std::vector<int64_t> SignRate;           ///< the claims read at opening

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnShow(bool animation) override;
  void OnHide(bool animation) override;
  void HidePanel() override;

  void InitSignDrawInfo();
  void OnClaimBtnClick();
  void OnDoubleBtnClick();
  void OnUseSkinBtnClick();

 private:
  void Refresh();
  void WriteFooter(int claimed);
  void ShowClaim(int day);
  void PlayFly(int type);
  /// Pays today's claim in one save; true when it gave the first cycle's skin.
  bool Claim(bool doubled, bool video);
  eng::Coroutine Finish(bool skin);
  void SetButtons(bool on);
  bool claiming_ = false;
};

}  // namespace vireon
