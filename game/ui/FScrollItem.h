#pragma once
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEvents.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/IFScrollItem.h"

namespace vireon {

/// One carousel page's tap handling: a finger down starts the carousel's drag; a finger up
/// within 2 pixels of where it went down is a tap that centres this page.
class FScrollItem : public eng::Component,
                    public IFScrollItem,
                    public eng::IPointerDownHandler,
                    public eng::IPointerUpHandler {
  ENG_COMPONENT(FScrollItem)
 public:
  eng::Handle<FScrollPage> scrollPage;
  int ItemID = 0;
  glm::vec2 lastPointer{0.0f};  ///< where the finger went down, pixels

  void Fields(eng::FieldList& f) override { f("scrollPage", scrollPage)("ItemID", ItemID); }

  void OnScrollInit(FScrollPage* page, int id) override;
  void OnScrollClick() override {}
  void OnScrollPitch() override {}

  void OnPointerDown(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
};

}  // namespace vireon
