/*
 * Builds UI objects for overlays drawn in code. Node makes a child with its rectangle, the Add
 * functions put a component on an existing object and hand it back, and LabelButton combines them
 * into a button with a label child.
 */
#include "game/ads/AdUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vireon {

eng::GameObject* AdUi::Node(eng::GameObject* parent, const std::string& name, glm::vec2 anchorMin,
                            glm::vec2 anchorMax, glm::vec2 pos, glm::vec2 size) {
  eng::GameObject* go = parent->world().CreateObject(name, &parent->transform());
  auto* rt = go->AddComponent<eng::RectTransform>();
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  // A centred pivot makes pos the offset of the node's centre. With equal anchors size is the full
  // size; with stretched ones it is added, so -8 leaves the node 8 units smaller than its parent.
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return go;
}

eng::Image* AdUi::AddImage(eng::GameObject* go, glm::vec4 color, const std::string& sprite) {
  auto* img = go->AddComponent<eng::Image>();
  img->color = color;
  img->sprite = sprite;
  return img;
}

eng::Text* AdUi::AddText(eng::GameObject* go, const std::string& text, int fontSize,
                         glm::vec4 color) {
  auto* t = go->AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->outline = 2;
  return t;
}

eng::Button* AdUi::AddButton(eng::GameObject* go, std::function<void()> fn) {
  auto* b = go->AddComponent<eng::Button>();
  b->AddListener(std::move(fn));
  return b;
}

eng::Button* AdUi::LabelButton(eng::GameObject* parent, const std::string& name,
                               const std::string& label, glm::vec2 anchor, glm::vec2 pos,
                               glm::vec2 size, std::function<void()> fn,
                               const std::string& sprite) {
  eng::GameObject* go = Node(parent, name, anchor, anchor, pos, size);
  auto* img = AddImage(go, glm::vec4(1.0f), sprite);
  // Sliced with a border of 24, so the corners keep their shape when the button is stretched.
  img->type = eng::Image::Sliced;
  img->border = glm::vec4(24.0f);
  eng::Button* b = AddButton(go, std::move(fn));
  eng::GameObject* text = Node(go, "Text", {0, 0}, {1, 1});
  // The cast truncates: a button 84 high gets a font size of 37.
  AddText(text, label, static_cast<int>(size.y * 0.45f));
  return b;
}

}  // namespace vireon
