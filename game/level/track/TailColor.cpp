/*
 * On contact with any object, fades the shared materials of the line and its tail templates to one
 * colour over kSeconds. The line's stored TailColor changes at once, without a fade.
 */
#include "game/level/track/TailColor.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {
namespace {

// Does nothing without an object, a renderer or a material. The lambdas hold the material and not
// the renderer, so the fade does not depend on the object staying alive.
void TweenShared(eng::GameObject* go, const eng::Color& target, float seconds) {
  auto* mr = go ? go->GetComponent<eng::MeshRenderer>() : nullptr;
  if (!mr) return;
  const eng::MaterialPtr m = mr->sharedMaterial();
  if (!m) return;
  eng::TweenManager::Default().To([m] { return m->color(); }, [m](eng::Color c) { m->SetColor(c); },
                                  target, seconds);
}

}  // namespace

void TailColor::OnTriggerEnter(eng::GameObject&) {
  if (PlayerLocalData::ModifUseSkin(-1) != 0) return;
  GameManager* gm = GameManager::Instance();
  LineController* line = gm ? gm->lineController.get() : nullptr;
  if (!line) return;
  TweenShared(line->gameObject(), color, kSeconds);
  line->mainObjects.TailColor = color;
  eng::GameObject* tail = line->mainObjects.Tail.get();
  eng::GameObject* tail2 = line->mainObjects.Tail2.get();
  TweenShared(tail, color, kSeconds);
  // The plain skin lays copies of Tail2: its material is the one the laid segments share.
  auto sharedOf = [](eng::GameObject* go) -> eng::Material* {
    auto* mr = go ? go->GetComponent<eng::MeshRenderer>() : nullptr;
    return mr ? mr->sharedMaterial().get() : nullptr;
  };
  // Tail2 gets its own tween only if its material differs from Tail's; otherwise two tweens would
  // drive the same colour. A missing Tail compares as null, so Tail2 still fades.
  if (tail2 && sharedOf(tail2) != sharedOf(tail)) TweenShared(tail2, color, kSeconds);
}

}  // namespace vireon
