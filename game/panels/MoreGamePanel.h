#pragma once
// The more-games page of the main menu: one entry per promoted app.
#include "game/ui/UIBase.h"

namespace vireon {

class MoreGamePanel : public UIBase {
  ENG_COMPONENT(MoreGamePanel)
 public:
  eng::Handle<eng::Transform> grid;  ///< one child per promoted app slot

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  /// Shows the first n entries of the grid, n = the number of promoted apps.
  void RefreshUI() override;

 private:
  void OnHidePanel();
  void OnEntry(int index);
};

}  // namespace vireon
