/*
 * Takes a private material instance and remembers its colour at creation, then tweens that
 * material to the new colour when something enters. The reset writes the remembered colour back.
 */
#include "game/level/track/ChangColor.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/level/GameManager.h"

namespace vireon {

// Alpha counts as well. One step of an 8-bit channel, 1/255, squares to about 0.000015 and so
// counts as different.
bool SameColor(const eng::Color& a, const eng::Color& b) {
  const eng::Color d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

void ChangColor::Fields(eng::FieldList& f) {
  f("newColor", newColor)("Duration", Duration)("Delay", Delay)("oldColor", oldColor);
}

void ChangColor::Awake() {
  if (auto* mr = GetComponent<eng::MeshRenderer>()) {
    mr->material();  // makes the instance
    material = mr->sharedMaterial();
  }
  if (material) oldColor = material->color();
}

void ChangColor::OnTriggerEnter(eng::GameObject&) {
  // With nothing to change, the object does not join the reset list either.
  if (SameColor(oldColor, newColor)) return;
  if (GameManager* gm = GameManager::Instance())
    gm->ChangColorList.push_back(eng::Handle<eng::Component>(this));
  const eng::MaterialPtr m = material;
  const eng::Color target = newColor;
  const float seconds = Duration;
  // The values are captured by copy and the material is shared, so the tween does not need this
  // component. It starts from the material's colour at that moment, not from oldColor.
  auto change = [m, target, seconds] {
    if (!m) return;
    eng::TweenManager::Default().To([m] { return m->color(); },
                                    [m](eng::Color c) { m->SetColor(c); }, target, seconds);
  };
  if (Delay > 0)
    StartCoroutine(eng::CallAfter(Delay, change));
  else
    change();
}

void ChangColor::reset() {
  if (material) material->SetColor(oldColor);
}

}  // namespace vireon
