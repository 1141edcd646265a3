#pragma once
// The second chance after a death past a checkpoint: a five-second countdown (a touch takes a
// second off; it holds while the energy, gems or lives panel is open) and three ways back to
// the checkpoint: a life, a video when the player has no life, or gems at 15, 20 and 25 for a
// run's first, second and third gem revival. Cancel leads to the result panel.
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/panels/CurrencyCounters.h"
#include "game/ui/UIBase.h"

namespace vireon {

class RevivePanel : public UIBase {
  ENG_COMPONENT(RevivePanel)
 public:
  eng::Handle<eng::Text> TimeLab;             ///< the countdown number
  eng::Handle<eng::Image> CirMask;            ///< countdown ring; fill 1 = full time left
  float TotalTime = 5;                        ///< seconds left
  eng::Handle<eng::Button> RestartBtn;        ///< gem revival; child 0 holds "X15"
  eng::Handle<eng::Button> CloseBtn;          ///< cancel; shown once the countdown ran out
  eng::Handle<eng::Button> HeartBtn;          ///< revival with a life
  eng::Handle<eng::Button> WatchBtn;          ///< revival with a video (no lives left)
  eng::Handle<eng::Transform> watchNode;      ///< holds "watchBtn" (label child "Text")
  eng::Handle<eng::GameObject> GemsTemplate;  ///< one gem of the fly-in
  bool IsPause = false;                       ///< the countdown is held or has ended

  /// Gems for the next gem revival of the run: 15, 20, 25...
  static int Price(int diamondRevivedCount) { return 15 + 5 * diamondRevivedCount; }

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void BindLinstener();
  void TouchClick();
  void onHeartBtnCiick();
  void onWatchBtnCiick();
  void onRestartBtnCiick();
  void onCancelBtnCiick();
  void onWatchGetGemsCiick();
  void AddCoin();
  void onPowerBtnCiick();
  void onDiamondBtnCiick();
  void onLifeBtnCiick();
  void hidePanel();  // NOLINT(bugprone-virtual-near-miss): the system's own two names
  glm::vec3 World2ToUI(glm::vec3 position) const;

  const CurrencyCounters& counters() const { return counters_; }

 private:
  /// A revive granted, paid as `kind` ("life", "video", "gems").
  void Revived(const char* kind);
  void Draw(float left);
  void SetWatchButton(bool available);

  CurrencyCounters counters_;
  bool bound_ = false;
};

}  // namespace vireon
