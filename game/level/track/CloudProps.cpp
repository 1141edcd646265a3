#include "game/level/track/CloudProps.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "game/level/track/TrackRandom.h"

namespace vireon {

void CloudProps::Awake() {
  startDelay_ = TrackRandom::Range(0, 3);
  const float y = transform()->localPosition().y;
  // Up then down with the same ease: a yoyo of one tween is that loop.
  drift_ = eng::DOLocalMoveY(*transform(), y + Range, kHalfCycle)
               .SetEase(eng::Ease::InOutSine)
               .SetLoops(-1, eng::LoopType::Yoyo)
               .SetDelay(static_cast<float>(startDelay_));
}

}  // namespace vireon
