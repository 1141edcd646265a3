#pragma once
// The energy panel: five videos a day for 5 points each, and 50 gems for 5 or 10 points.
#include <cstdint>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/panels/CurrencyCounters.h"
#include "game/ui/UIBase.h"

namespace vireon {

class PowerPanel : public UIBase {
  ENG_COMPONENT(PowerPanel)
 public:
  eng::Handle<eng::Text> WatchCount;  ///< videos left today
  eng::Handle<eng::Button> WatchBtn;  ///< the daily energy video; child "Text" is its label
  int darwNum = 0;                    ///< energy waiting for CollectCoin
  int DailyPowerCount = 0;            ///< copy of the record's daily count

  static constexpr int kDailyVideos = 5;
  static constexpr int kVideoEnergy = 5;
  static constexpr int kExchangePrice = 50;

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnHide(bool animation) override;
  void RefreshUI() override;

  void BindLinstener();
  void onAdBtnClick();
  /// Offer 1: 50 gems for 5 points; any other offer: 50 gems for 10.
  void onExchangeBtnClick(int type);
  /// Pays a grant; a timer runs it 1.2 s after the grant, panel shown or not.
  static void CollectCoin(int amount);
  void onDiamondBtnCiick();
  void HidePanel() override;
  /// Sets the button's interactable state and its "Text" label colour.
  static void ButtonInteractable(eng::Button* button, bool on);
  /// A video button with (`available`) or without videos left today: either way pressable, so
  /// that a press on a spent allowance can say why nothing plays; greyed when spent.
  static void ShowAllowance(eng::Button* button, bool available);

  const CurrencyCounters& counters() const { return counters_; }

 private:
  void FlyEnergy();

  CurrencyCounters counters_;
  bool bound_ = false;
};

}  // namespace vireon
