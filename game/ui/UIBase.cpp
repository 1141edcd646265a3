/*
 * Supplies the default show, hide and lookup behaviour that panels inherit. UIManager calls OnShow
 * and OnHide, while HidePanel works the other way round, from the panel to its own handler or back
 * to the manager.
 */
#include "game/ui/UIBase.h"

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/tween/TransformTweens.h"
#include "game/ui/UIManager.h"

namespace vireon {

void UIBase::Fields(eng::FieldList& f) {
  f("root", root)("ResetGame", ResetGame)("LastPanelType", LastPanelType)("UICamera", UICamera);
}

void UIBase::OnShow(bool animation) {
  gameObject()->SetActive(true);
  eng::Transform* r = root.get();
  if (!r || !animation) return;
  if (auto* animator = r->gameObject().GetComponent<eng::Animator>()) {
    animator->Play("show");
    return;
  }
  // A pop-in still running from an earlier showing would fight the reset to zero scale.
  eng::DOKill(*r);
  r->SetLocalScale(glm::vec3(0.0f));
  eng::DOScale(*r, 1.0f, 0.5f).SetEase(eng::Ease::OutBack);
}

void UIBase::OnHide(bool) {
  gameObject()->SetActive(false);
}

void UIBase::HidePanel() {
  if (InvokeHandler("HidePanel", "")) return;
  if (UIManager* m = UIManager::Instance()) m->HidePanel(panelType, true);
}

eng::GameObject* UIBase::Node(std::string_view name) const {
  std::function<eng::GameObject*(eng::Transform&)> find =
      [&](eng::Transform& t) -> eng::GameObject* {
    for (eng::Transform* c : t.children()) {
      if (c->gameObject().name() == name) return &c->gameObject();
      if (eng::GameObject* g = find(*c)) return g;
    }
    return nullptr;
  };
  // Searches depth first and returns the first match, so of two equal names the one in the earlier
  // branch wins; the panel's own object is not tested.
  return find(*transform());
}

bool UIBase::IsNodeShowing(std::string_view name) const {
  eng::GameObject* g = Node(name);
  return g && g->activeSelf();
}

}  // namespace vireon
