#pragma once
// The pause of a run: a small button in the corner while the line runs, and when the run is
// held (the button, Escape, a controller's B, a lost focus) a panel with Resume, Restart and
// Home; resuming shows the count-in, 3, 2, 1 on the beat. It lives under the panel manager
// beside the table's panels (it is no panel of the table: nothing opens it by type).
#include "game/ui/UIBase.h"

namespace vireon {

class PausePanel : public UIBase {
  ENG_COMPONENT(PausePanel)
 public:
  eng::Handle<eng::GameObject> PauseBtn;  ///< the corner button, shown while the line runs
  eng::Handle<eng::GameObject> Menu;      ///< the held run's panel
  eng::Handle<eng::GameObject> Count;     ///< the count-in's number

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// Makes the panel from "UIPanel/PausePanel/PausePanel" under the panel manager (once) and
  /// connects it to the run's pause. Null without a template.
  static PausePanel* Install();
  static PausePanel* Current();

 private:
  void onResumeBtnClick();
  void onRestartBtnClick();
  void onHomeBtnClick();
  bool OnPauseButton(glm::vec2 screen) const;
  int shownCount_ = 0;
};

}  // namespace vireon
