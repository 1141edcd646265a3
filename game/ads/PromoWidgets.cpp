#include "game/ads/PromoWidgets.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdUi.h"
#include "game/ads/AppIcon.h"

namespace vireon {
namespace {

eng::Transform* Slot(eng::Transform& entry) {
  for (const char* name : {"appIcon", "AppIcon"})
    if (eng::Transform* t = entry.Find(name)) return t;
  return nullptr;
}

eng::Image* Layer(eng::GameObject* slot, const char* name) {
  eng::GameObject* go = AdUi::Node(slot, name, {0, 0}, {1, 1});
  eng::Image* img = AdUi::AddImage(go, glm::vec4(1.0f));
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}

eng::GameObject* Badge(eng::GameObject* slot, const char* name, const char* text, glm::vec2 anchor,
                       glm::vec2 pos, glm::vec4 color, glm::vec4 textColor) {
  eng::GameObject* go = AdUi::Node(slot, name, anchor, anchor, pos, {46, 22});
  AdUi::AddImage(go, color)->raycastTarget = false;
  eng::Text* t = AdUi::AddText(AdUi::Node(go, "Text", {0, 0}, {1, 1}), text, 15, textColor);
  t->outline = 0;
  return go;
}

}  // namespace

void PromoWidgets::Paint(eng::Transform& entry, int index) {
  eng::Transform* slot = Slot(entry);
  if (!slot) return;
  eng::GameObject* go = &slot->gameObject();
  if (AppIcon* w = go->GetComponent<AppIcon>()) {
    if (w->index != index || w->curApp.packageName.empty()) {
      w->index = index;
      w->RereshData();
    }
    return;
  }
  // The animated icon under the still one: the still icon's fade shows it.
  auto w = std::make_unique<AppIcon>();
  w->gifImage = Layer(go, "gif");
  w->iconImage = Layer(go, "icon");
  w->adImage =
      Badge(go, "ad", "AD", {0, 1}, {20, -8}, {1.0f, 0.78f, 0.2f, 1}, {0.15f, 0.1f, 0.05f, 1});
  w->newIconImage =
      Badge(go, "new", "NEW", {1, 1}, {-20, -8}, {0.9f, 0.2f, 0.25f, 1}, glm::vec4(1));
  w->isDefault = false;
  w->isShowName = false;  // the entry shows the name beside the icon
  // An entry with its own touch area is a banner (the exit panel's): the app's banner picture
  // takes the entry's place once it arrives.
  w->isBanner = entry.Find("touchArea") != nullptr;
  w->index = index;
  // The placeholder stays under the pictures until they arrive.
  auto* widget = static_cast<AppIcon*>(go->AddComponent(std::move(w)));
  // The entry's own button opens the store page (the panel's handler); the widget only
  // learns that the app was seen.
  if (auto* button = entry.gameObject().GetComponent<eng::Button>()) {
    eng::Handle<AppIcon> self(widget);
    button->AddListener([self] {
      if (AppIcon* a = self.get()) a->MarkSeen();
    });
  }
}

}  // namespace vireon
