#include "game/ui/FillSpinner.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

namespace vireon {

void FillSpinner::Update() {
  auto* img = GetComponent<eng::Image>();
  if (!img || period <= 0) return;
  t_ = std::fmod(t_ + eng::Time::unscaledDeltaTime, 2 * period);
  const float f = t_ / period;
  // Odd sweeps run the other way, so the ring appears to chase itself.
  img->fillClockwise = f < 1;
  img->fillAmount = f < 1 ? f : 2 - f;
}

}  // namespace vireon
