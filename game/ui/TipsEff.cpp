/*
 * Shows toasts with a single object, instantiated under the UIManager on first use and reused
 * afterwards. Its active flag doubles as the busy marker: ShowTipsPanel returns early while it is
 * set, and the closing tween clears it.
 */
#include "game/ui/TipsEff.h"

#include "engine/core/SceneFormat.h"
#include "engine/io/Log.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Text.h"
#include "game/ui/UIManager.h"

namespace vireon {

void TipsEff::ShowTipsPanel(const std::string& txt) {
  eng::GameObject* tips = Tips.get();
  if (tips && tips->activeSelf()) return;
  UIManager* manager = UIManager::Instance();
  if (!manager) return;
  if (!tips) {
    eng::GameObject* tpl = eng::LoadPrefab(world(), "UIPanel/TipsPanel");
    if (!tpl) return;
    tips = world().Instantiate(*tpl, manager->transform());
    tips->transform().SetLocalPosition(glm::vec3(0.0f));
    Tips = tips;
  }
  eng::Transform& t = tips->transform();
  t.SetAsLastSibling();
  tips->SetActive(true);
  if (t.childCount() > 0)
    if (auto* text = t.GetChild(0)->gameObject().GetComponentInChildren<eng::Text>(true))
      text->text = txt;
  eng::DOKill(t);
  t.SetLocalScale(glm::vec3(0.0f));
  eng::DOScale(t, 1.0f, 0.3f);
  eng::Handle<eng::GameObject> handle(tips);
  // The delay counts from this call, so shrinking runs from 1.2 s to 1.5 s and new requests are
  // accepted after that.
  eng::DOScale(t, 0.0f, 0.3f).SetDelay(1.2f).OnComplete([handle] {
    if (eng::GameObject* g = handle.get()) g->SetActive(false);
  });
}

}  // namespace vireon
