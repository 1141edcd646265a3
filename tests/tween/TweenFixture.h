#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"

// A manager of the test's own and a value to tween, stepped with a fixed delta.
class TweenFixture : public ::testing::Test {
 protected:
  eng::Tween ToX(float end, float seconds) {
    return tweens.To([this] { return x; }, [this](float v) { x = v; }, end, seconds);
  }
  // Steps `frames` times by dt (scaled and unscaled alike unless told).
  void Run(int frames, float dt = 0.1f, float unscaled = -1.0f) {
    for (int i = 0; i < frames; ++i) {
      now += dt;
      tweens.Update(dt, unscaled < 0.0f ? dt : unscaled);
    }
  }

  eng::TweenManager tweens;
  float x = 0.0f;
  float now = 0.0f;  // seconds stepped so far
};
