#pragma once
// The rating request after a completed level: five stars (five open the store page, any
// number records the rating) and a close control that appears 3 s after the panel opens and
// postpones the request by 48 hours.
#include <string>

#include "game/ui/UIBase.h"

namespace vireon {

class RatePanel : public UIBase {
  ENG_COMPONENT(RatePanel)
 public:
  eng::Handle<eng::Transform> Stars;       ///< the five star images are its children
  std::string star_null = "UI/star_null";  ///< empty star sprite
  std::string star_full = "UI/star_full";  ///< full star sprite
  eng::Handle<eng::Transform> CloseBtn;    ///< hidden for the first 3 s
  float closeDelay = 3.0f;                 ///< seconds before CloseBtn shows

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  void OnShow(bool animation) override;
  void OnHide(bool animation) override;

 private:
  void onStarClick(int starNum);
  void onCloseBtnClick();
  void Close();
  double closeAt_ = 0;
};

}  // namespace vireon
