#pragma once
// "No connection": shown by the ad facade's network watch, which also hides it on the next
// successful check. OK closes it: every level plays offline, so the player is never held
// waiting for the network (the facade keeps it closed until the network has come and gone).
#include "game/ui/UIBase.h"

namespace vireon {

class CheckNetPanel : public UIBase {
  ENG_COMPONENT(CheckNetPanel)
 public:
  eng::Handle<eng::Transform> loadingIcon;  ///< a spinner, kept hidden
  eng::Handle<eng::Transform> btnOk;        ///< the OK button

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  /// OK showing, spinner hidden.
  void RefreshUI() override;

  /// Closes the panel.
  void ClickOk();
};

}  // namespace vireon
