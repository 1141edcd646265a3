#pragma once
// A row of the promotion list: an AppIcon with the app's name and description.
#include "engine/core/Component.h"
#include "game/ads/AppIcon.h"

namespace eng {
class Text;
}

namespace vireon {

class AdItem : public eng::Component {
  ENG_COMPONENT(AdItem)
 public:
  eng::Handle<eng::Text> nameText;
  eng::Handle<eng::Text> descripText;
  eng::Handle<AppIcon> appIcon;

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  void RereshData();
  void LinkToAppStore();
};

}  // namespace vireon
