#include "engine/render/FramePacer.h"

namespace eng {

void FramePacer::BeginFrame(double now, bool input, bool force) {
  now_ = now;
  if (input) lastInput_ = now;
  force_ = force_ || force;
}

bool FramePacer::ShouldDraw(uint64_t digest) {
  bool draw = everyFrame_ || force_ || !haveDrawn_;
  if (!draw && digest != drawnDigest_) {
    const bool idle = now_ - lastInput_ >= settings_.idleAfter;
    // Half a millisecond of slack: a 60 Hz frame clock must not miss every third idle picture.
    draw = !idle || settings_.idleFps <= 0 || now_ - lastDraw_ >= 1.0 / settings_.idleFps - 0.0005;
  }
  if (!draw) {
    ++skipped_;
    return false;
  }
  ++drawn_;
  force_ = false;
  haveDrawn_ = true;
  drawnDigest_ = digest;
  lastDraw_ = now_;
  return true;
}

}  // namespace eng
