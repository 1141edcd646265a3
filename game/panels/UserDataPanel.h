#pragma once
// The user-data bar over the menu and most panels: energy as "7/10", the countdown to the next
// point or to the end of an infinite-energy period, and the regeneration itself (one point
// every 180 s below the cap of 10) while the bar is shown, caught up from the clock's start
// each time it comes back.
#include <cstdint>
#include <string>

#include "engine/core/Coroutine.h"
#include "game/ui/UIBase.h"

namespace vireon {

class UserDataPanel : public UIBase {
  ENG_COMPONENT(UserDataPanel)
 public:
  eng::Handle<eng::Transform> power;      ///< the energy counter's text
  eng::Handle<eng::Transform> timeText;   ///< countdown text; its parent is the countdown row
  eng::Handle<eng::GameObject> infinite;  ///< the infinite-energy mark
  int64_t InfinitePowerTime = 0;          ///< ms; period end as last read
  int64_t ReducePowerTime = 0;            ///< ms; when the next point is due, as last computed
  bool DownTimeing = false;               ///< the infinite countdown runs
  bool PowerDownTimeing = false;          ///< the regeneration countdown runs
  int powerNum = 0;                       ///< energy as last read

  static constexpr int64_t kInterval = 180000;  ///< ms per regenerated point
  /// How every energy counter writes the energy it shows: "7/10".
  static std::string EnergyText(int shown);

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void RefreshUI() override;

  void BindLinstener();
  void onPowerBtnCiick();
  /// The text the countdown shows now ("" when the row is hidden).
  std::string CountdownText() const;
  bool CountdownShown() const;

 private:
  void OnRecordRefresh();
  /// One regeneration tick; false when the sequence ends.
  bool RecoverStep();
  /// One infinite-period tick; false when the period is over.
  bool InfiniteStep();
  void StartRecover();
  void StartInfinite();
  void StopSequences();
  eng::Coroutine RecoverDownTime();
  eng::Coroutine InfiniteDownTime();
  void WriteEnergy();
  void ShowRow(bool on);
  void SetLabel(int64_t msLeft);
  void ShowMark(bool on);

  bool bound_ = false;
  int recoverRunning_ = 0;  // sequences running: at most one of each kind
  int infiniteRunning_ = 0;
};

}  // namespace vireon
