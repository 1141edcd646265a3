/*
 * Drives a row of star images through static methods that keep no state of their own. Play starts
 * endless tweens on the stars, so Stop has to end them, which Rate does before it fills the chosen
 * number. Rate records the rating even when there is no row to draw.
 */
#include "game/panels/StarRating.h"

#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "game/panels/PanelKit.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {

void StarRating::Fill(eng::Transform& stars, int n, const std::string& fullSprite,
                      const std::string& emptySprite) {
  int i = 0;
  for (eng::Transform* star : stars.children())
    if (auto* image = star->gameObject().GetComponent<eng::Image>())
      image->SetSprite(++i <= n ? fullSprite : emptySprite);
}

void StarRating::Play(eng::Transform& stars, const std::string& fullSprite,
                      const std::string& emptySprite) {
  Stop(stars);
  // All five light up in turn and go dark again: a wave that says "tap one".
  Fill(stars, 5, fullSprite, emptySprite);
  float delay = 0;
  for (eng::Transform* star : stars.children()) {
    star->SetLocalScale(glm::vec3(1.0f));
    // Starts are 0.12 s apart, the fifth star's at 0.48 s.
    eng::DOScale(*star, 1.18f, 0.35f).SetDelay(delay).SetLoops(-1, eng::LoopType::Yoyo);
    delay += 0.12f;
  }
}

void StarRating::Stop(eng::Transform& stars) {
  for (eng::Transform* star : stars.children()) {
    eng::DOKill(*star);
    // A killed tween leaves the star at whatever size it had reached.
    star->SetLocalScale(glm::vec3(1.0f));
  }
}

void StarRating::Rate(eng::Transform* stars, int n, const std::string& fullSprite,
                      const std::string& emptySprite) {
  PanelKit::Tap();
  if (stars) {
    Stop(*stars);
    Fill(*stars, n, fullSprite, emptySprite);
  }
  if (n > 4) PanelKit::OpenGameStorePage();
  PlayerLocalData::ModifIsRate(true);
}

}  // namespace vireon
