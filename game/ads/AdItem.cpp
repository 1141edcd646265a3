/*
 * Copies the name and description of its icon's current app into a list row whenever the row is
 * enabled.
 */
#include "game/ads/AdItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace vireon {

void AdItem::Fields(eng::FieldList& f) {
  f("nameText", nameText)("descripText", descripText)("appIcon", appIcon);
}

void AdItem::OnEnable() {
  RereshData();
}

void AdItem::RereshData() {
  AppIcon* icon = appIcon.get();
  if (!icon) return;
  // The icon refreshes first, since both texts are read from its curApp.
  icon->RereshData();
  if (eng::Text* t = nameText.get()) t->text = icon->curApp.name;
  if (eng::Text* t = descripText.get()) t->text = icon->curApp.description;
}

void AdItem::LinkToAppStore() {
  if (AppIcon* icon = appIcon.get()) icon->LinkToAppStore();
}

}  // namespace vireon
