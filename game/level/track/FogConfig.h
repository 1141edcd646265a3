#pragma once
// Picks the fog shaders' depth variant for the device: "DEPTH_ON" (and a depth texture on the
// camera) where depth textures can be rendered, "DEPTH_OFF" elsewhere.
#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace vireon {

class FogConfig : public eng::Component {
  ENG_COMPONENT(FogConfig)
 public:
  eng::Handle<eng::Camera> cam;  ///< camera to give a depth texture; the main camera if unset

  void Fields(eng::FieldList& f) override { f("cam", cam); }
  void OnEnable() override;

 private:
  bool enabledOnce_ = false;
};

}  // namespace vireon
