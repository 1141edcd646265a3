#pragma once
// The root of a user-interface tree. Scales a reference resolution to the screen (matching
// width or height, or between them) and places its object so that world x, y are framebuffer
// pixels with the origin at the bottom left. Everything under it is laid out by RectTransform,
// hit by pointers and drawn in the renderer's 2D pass, in sibling order.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace eng {

class Canvas : public Component {
  ENG_COMPONENT(Canvas)
 public:
  enum RenderMode : int {
    ScreenSpaceOverlay = 0,  ///< drawn straight over the screen
    ScreenSpaceCamera = 1,   ///< drawn through `worldCamera` (its 3D content shows with it)
  };

  glm::vec2 referenceResolution{720.0f, 1280.0f};  ///< canvas units at scale 1
  float matchWidthOrHeight = 0.0f;                 ///< 0 matches width, 1 height, between blends
  /// Keeps the whole reference rectangle on screen: a wider screen gets a canvas of the
  /// reference size centred between empty sides (a pillarbox); a taller one a taller canvas.
  /// matchWidthOrHeight is not used then.
  bool fitInside = false;
  int renderMode = ScreenSpaceOverlay;
  Handle<Camera> worldCamera;  ///< the camera of ScreenSpaceCamera mode
  int sortingOrder = 0;        ///< canvases draw in ascending order

  void Fields(FieldList& f) override;

  /// Pixels per canvas unit for `screen` (framebuffer pixels).
  float ScaleFactor(glm::vec2 screen) const;
  /// Pixels per canvas unit for the current screen.
  float scaleFactor() const;
  /// The canvas's size in canvas units (the screen divided by the scale factor, or the
  /// reference width between pillars).
  glm::vec2 size() const;
  /// The canvas's size in canvas units for `screen` (framebuffer pixels).
  glm::vec2 SizeFor(glm::vec2 screen) const;
  /// The canvas's rectangle on screen: x, y (top left), width, height in pixels.
  glm::vec4 ScreenBox() const;
  /// Switches to drawing through `camera`, or back over the screen with nullptr.
  void SetCamera(Camera* camera);
  /// Puts the canvas object where its units meet the screen (the layout pass calls this).
  void Place();

  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override { OnDisable(); }
  /// Enabled canvases of every world, in enable order.
  static const std::vector<Canvas*>& Live();
  /// Changes whenever a canvas joins or leaves Live().
  static uint64_t liveVersion();
};

}  // namespace eng
