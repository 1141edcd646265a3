#pragma once
// The back key on the menu: quit or stay. A player who has not rated sees the stars (as in the
// rating panel) and one promotion banner; after rating, one banner per promoted app, up to three.
#include <string>
#include <vector>

#include "game/ui/UIBase.h"

namespace vireon {

class ExitPanel : public UIBase {
  ENG_COMPONENT(ExitPanel)
 public:
  eng::Handle<eng::Transform> Stars;  ///< the five star images; its parent is the star group
  std::string star_null = "UI/star_null";
  std::string star_full = "UI/star_full";
  std::vector<eng::Handle<eng::Transform>> banners;  ///< three promotion banners

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  void OnShow(bool animation) override;
  void OnHide(bool animation) override;

 private:
  void onStarClick(int starNum);
  void onCloseBtnClick();
  void onExitBtnClick();
  void OnBanner(int index);
  std::vector<float> bannerY_;  // the banners' heights in the template
  void FitCard();
  // The card's children as the template places them (y, height) and the card's own height.
  std::vector<std::pair<eng::Handle<eng::Transform>, glm::vec2>> placed_;
  float cardHeight_ = 0, cardY_ = 0;
};

}  // namespace vireon
