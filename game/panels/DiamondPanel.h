#pragma once
// The gems panel: five videos a day for 30 gems each; leads to the energy panel.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/panels/CurrencyCounters.h"
#include "game/ui/UIBase.h"

namespace vireon {

class DiamondPanel : public UIBase {
  ENG_COMPONENT(DiamondPanel)
 public:
  eng::Handle<eng::Text> WatchCount;  ///< videos left today
  eng::Handle<eng::Button> WatchBtn;  ///< the gem video; child "Text" is its label
  int darwNum = 0;                    ///< gems waiting for CollectCoin
  int DailyGemsCount = 0;             ///< copy of the record's daily count

  static constexpr int kDailyVideos = 5;
  static constexpr int kVideoGems = 30;

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnHide(bool animation) override;

  void BindLinstener();
  void onAdBtnClick();
  /// Pays a grant; a timer runs it 1.2 s after the video, panel shown or not.
  static void CollectCoin(int amount);
  void onPowerBtnCiick();
  void HidePanel() override;

  const CurrencyCounters& counters() const { return counters_; }

 private:
  CurrencyCounters counters_;
  bool bound_ = false;
};

}  // namespace vireon
