#pragma once
// Base of everything the user interface draws. Colour is RGBA; the pointer hits a graphic
// inside its rectangle when raycastTarget is on.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace eng {

class Renderer;

/// What a graphic needs to emit its quads.
struct UiDrawContext {
  DrawList* list = nullptr;
  Renderer* renderer = nullptr;  ///< null headless without a render system: nothing to upload
  float alpha = 1.0f;            ///< product of the canvas groups above
  float pixelsPerUnit = 1.0f;    ///< the canvas's scale factor times the object's scale
  bool clip = false;
  glm::ivec4 clipRect{0};
};

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  /// Emits quads for the screen rectangle `rect` (pixels: x, y top left, width, height).
  virtual void Draw(UiDrawContext& ctx, glm::vec4 rect) = 0;

  /// The button's colour tint, multiplied into `color` when drawing (not saved).
  glm::vec4 tint{1.0f};
  glm::vec4 drawColor(float alpha) const {
    glm::vec4 c = color * tint;
    c.a *= alpha;
    return c;
  }

 protected:
  void GraphicFields(FieldList& f) { f("color", color)("raycastTarget", raycastTarget); }
  static void Push(UiDrawContext& ctx, glm::vec4 rect, glm::vec4 color, TextureId tex,
                   glm::vec4 uv = {0, 0, 1, 1}) {
    if (color.a <= 0.0f || rect.z <= 0.0f || rect.w <= 0.0f) return;
    UiQuad q;
    q.rect = rect;
    q.color = color;
    q.texture = tex;
    q.uv = uv;
    q.clip = ctx.clip;
    q.clipRect = ctx.clipRect;
    ctx.list->ui.push_back(q);
  }
};

}  // namespace eng
