#pragma once
// The lives panel: the gem and life counters and the way to the gems panel. Lives are earned
// by the sign-in, the wheel and achievements, and spent on revivals.
#include "game/panels/CurrencyCounters.h"
#include "game/ui/UIBase.h"

namespace vireon {

class LifePanel : public UIBase {
  ENG_COMPONENT(LifePanel)
 public:
  void Awake() override;
  void OnEnable() override;
  void OnHide(bool animation) override;

  void BindLinstener();
  void onDiamondBtnCiick();
  void HidePanel() override;

  const CurrencyCounters& counters() const { return counters_; }

 private:
  CurrencyCounters counters_;
  bool bound_ = false;
};

}  // namespace vireon
