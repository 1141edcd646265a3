#pragma once
// "No connection": shown by the ad facade's network watch, which also hides it on the next
// successful check. OK turns the button into a waiting spinner.
#include "game/ui/UIBase.h"

namespace vireon {

class CheckNetPanel : public UIBase {
  ENG_COMPONENT(CheckNetPanel)
 public:
  eng::Handle<eng::Transform> loadingIcon;  ///< the spinner shown while waiting
  eng::Handle<eng::Transform> btnOk;        ///< the OK button

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  /// OK showing, spinner hidden.
  void RefreshUI() override;

 private:
  void ClickOk();
};

}  // namespace vireon
