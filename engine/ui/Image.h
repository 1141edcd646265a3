#pragma once
// A sprite (a PNG resource by path, e.g. "UI/btn_green") drawn in the rectangle, tinted by
// colour; plain colour without a sprite. Sliced images keep their corners (border in sprite
// pixels); filled images show fillAmount of the sprite, horizontally or round the centre.
#include <string>

#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Image : public Graphic {
  ENG_COMPONENT(Image)
 public:
  enum Type : int { Simple = 0, Sliced = 1, Filled = 3 };
  enum FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 4 };
  /// Radial360: 0 bottom, 1 right, 2 top, 3 left. Horizontal: 0 left, 1 right.
  enum Origin : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  std::string sprite;  ///< resource path of a PNG, without extension; empty: plain colour
  int type = Simple;   ///< "imageType" in templates (the key "type" names the component)
  int fillMethod = Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.0f;  ///< 0 to 1
  bool fillClockwise = true;
  bool preserveAspect = false;
  glm::vec4 border{0.0f};  ///< sliced borders in sprite pixels: left, bottom, right, top
  float pixelsPerUnitMultiplier =
      1.0f;  ///< sliced: sprite pixels per canvas unit (2 halves corners)

  ~Image() override;
  void Fields(FieldList& f) override;
  void Draw(UiDrawContext& ctx, glm::vec4 rect) override;

  /// Sprite pixel size; (0, 0) without a sprite or when it cannot be read.
  glm::ivec2 spriteSize() const;
  /// Sizes the rectangle to the sprite's pixels (canvas units at scale 1).
  void SetNativeSize();
  void SetSprite(std::string path) { sprite = std::move(path); }

 private:
  void DrawSliced(UiDrawContext& ctx, glm::vec4 rect, glm::vec4 color, TextureId tex,
                  glm::ivec2 px);
  TextureId RadialTexture(UiDrawContext& ctx);

  TextureId radialTex_ = 0;
  float radialAmount_ = -1.0f;
  std::string radialSprite_;
  int radialKey_ = -1;
  Renderer* radialOwner_ = nullptr;
};

/// True when pixel (x, y) of a w × h picture (rows top first) is inside a radial fill.
bool RadialFillCovers(int x, int y, int w, int h, float amount, int origin, bool clockwise);

}  // namespace eng
