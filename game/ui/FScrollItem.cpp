/*
 * Passes presses on one page to its carousel and turns a press that barely moved into a snap to
 * that page.
 */
#include "game/ui/FScrollItem.h"

namespace vireon {

void FScrollItem::OnScrollInit(FScrollPage* page, int id) {
  scrollPage = page;
  ItemID = id;
}

void FScrollItem::OnPointerDown(eng::PointerEventData& e) {
  if (FScrollPage* page = scrollPage.get()) page->FingerDown();
  lastPointer = e.position;
}

void FScrollItem::OnPointerUp(eng::PointerEventData& e) {
  FScrollPage* page = scrollPage.get();
  if (!page) return;
  page->FingerUp();
  // Measured from press to release only, ignoring the path between.
  if (glm::length(e.position - lastPointer) <= 2.0f) {
    OnScrollClick();
    page->MoveToItemID(ItemID);
  }
}

}  // namespace vireon
