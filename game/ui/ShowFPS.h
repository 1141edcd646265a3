#pragma once
// A frame counter: caps the frame rate and draws "FPS: n" in orange at the top left.
#include <functional>

#include "engine/core/Component.h"

namespace vireon {

class ShowFPS : public eng::Component {
  ENG_COMPONENT(ShowFPS)
 public:
  float fpsMeasuringDelta = 2.0f;  ///< seconds per measurement
  int TargetFrame = 30;            ///< frames per second the app is capped to
  float timePassed = 0;
  int m_FrameCount = 0;
  float m_FPS = 0;

  /// Where the cap goes (the window's frame limiter); set by the app.
  static inline std::function<void(int)> SetTargetFrameRate;

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  void Update() override;

 private:
  bool enabledOnce_ = false;
  eng::Handle<eng::GameObject> label_;
};

}  // namespace vireon
