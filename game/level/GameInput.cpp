/*
 * Owns the shared input object and delays a requested pointer release until the frame's flags have
 * been cleared.
 */
#include "game/level/GameInput.h"

namespace vireon {
namespace {
// A flag, not a count: several requests within one frame give a single release.
bool gReleaseQueued = false;
}  // namespace

eng::Input& GameInput() {
  static eng::Input input;
  return input;
}

void QueueGameInputRelease() {
  gReleaseQueued = true;
}

void EndGameInputFrame() {
  eng::Input& input = GameInput();
  input.BeginFrame();
  if (gReleaseQueued) {
    gReleaseQueued = false;
    input.Release();
  }
}

}  // namespace vireon
