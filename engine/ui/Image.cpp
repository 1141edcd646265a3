/*
 * Turns a sprite, or a plain colour, into quads on the draw list. Draw first fits the rectangle to
 * the sprite's aspect if asked, then takes one path: nine patches for sliced images, one cropped
 * quad for straight fills, one whole quad for the rest. A partial radial fill cannot be cropped to
 * a rectangle, so RadialTexture clears the alpha of uncovered pixels and uploads the result as a
 * texture of this image's own. That texture is kept between draws and belongs to the renderer that
 * made it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

Image::~Image() {
  // The renderer may be gone before the image, so it is looked up as alive before the pointer is
  // used.
  if (radialTex_ && radialOwner_ && UiSystem::RendererAlive(radialOwner_))
    radialOwner_->DestroyTexture(radialTex_);
}

void Image::Fields(FieldList& f) {
  GraphicFields(f);
  f("sprite", sprite)("imageType", type)("fillMethod", fillMethod)("fillOrigin", fillOrigin);
  f("fillAmount", fillAmount)("fillClockwise", fillClockwise)("preserveAspect", preserveAspect);
  f("border", border)("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

glm::ivec2 Image::spriteSize() const {
  if (sprite.empty()) return {0, 0};
  const UiSprite* s = UiSystem::Sprites().Get(sprite);
  return s ? glm::ivec2(s->width, s->height) : glm::ivec2(0, 0);
}

void Image::SetNativeSize() {
  const glm::ivec2 px = spriteSize();
  // Without a readable sprite the rectangle keeps its present size.
  if (px.x <= 0) return;
  if (auto* rt = GetComponent<RectTransform>()) rt->SetSize(glm::vec2(px));
}

bool RadialFillCovers(int x, int y, int w, int h, float amount, int origin, bool clockwise) {
  if (amount >= 1.0f) return true;
  if (amount <= 0.0f) return false;
  // Angle of the pixel centre about the picture centre, y up, measured from the origin side.
  const float dx = (x + 0.5f) - w * 0.5f;
  // Rows count downward from the top, so y is flipped to make angles grow counter-clockwise.
  const float dy = h * 0.5f - (y + 0.5f);
  float a = std::atan2(dy, dx);  // 0 at the right, counter-clockwise positive
  // Start angles indexed by origin: bottom -90 degrees, right 0, top 90, left 180. An origin out
  // of range is clamped to the nearest entry.
  static constexpr float kStart[] = {-glm::half_pi<float>(), 0.0f, glm::half_pi<float>(),
                                     glm::pi<float>()};
  float rel = a - kStart[std::clamp(origin, 0, 3)];
  if (clockwise) rel = -rel;
  const float two = glm::two_pi<float>();
  // fmod keeps the sign of its input, so a turn is added and the remainder taken again to land in
  // 0 to 2 pi. From the top, clockwise, a pixel at the left has 180 - 90 = 90, negated to -90,
  // wrapped to 270 degrees: a fill reaches it only from 0.75 on.
  rel = std::fmod(std::fmod(rel, two) + two, two);
  return rel <= amount * two;
}

TextureId Image::RadialTexture(UiDrawContext& ctx) {
  const UiSprite* s = UiSystem::Sprites().Get(sprite);
  if (!s || !ctx.renderer || s->rgba.empty()) return 0;
  // Re-mask only when the amount moves by a visible step.
  const float q = std::round(std::clamp(fillAmount, 0.0f, 1.0f) * 360.0f) / 360.0f;
  // Packs origin and direction into one number, so top and clockwise give 2 * 2 + 1 = 5.
  const int key = fillOrigin * 2 + (fillClockwise ? 1 : 0);
  // The texture can be refilled in place only on the same renderer and at the same size.
  const bool ours = radialTex_ && radialOwner_ == ctx.renderer &&
                    ctx.renderer->TextureSize(radialTex_) == glm::ivec2(s->width, s->height);
  if (ours && q == radialAmount_ && radialSprite_ == sprite && key == radialKey_) return radialTex_;
  // Masks a copy, because the sprite's own pixels are needed whole for the next amount.
  std::vector<uint8_t> px = s->rgba;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x)
      if (!RadialFillCovers(x, y, s->width, s->height, q, fillOrigin, fillClockwise))
        px[(size_t(y) * s->width + x) * 4 + 3] = 0;
  if (ours) {
    ctx.renderer->UpdateTexture(radialTex_, s->width, s->height, px.data());
  } else {
    if (radialTex_ && radialOwner_ && UiSystem::RendererAlive(radialOwner_) &&
        radialOwner_ != ctx.renderer)
      radialOwner_->DestroyTexture(radialTex_);
    radialTex_ = ctx.renderer->CreateTexture(s->width, s->height, px.data());
    radialOwner_ = ctx.renderer;
  }
  radialAmount_ = q;
  radialSprite_ = sprite;
  radialKey_ = key;
  return radialTex_;
}

void Image::Draw(UiDrawContext& ctx, glm::vec4 rect) {
  const glm::vec4 c = drawColor(ctx.alpha);
  const UiSprite* s = sprite.empty() ? nullptr : UiSystem::Sprites().Get(sprite);
  TextureId tex = s ? UiSystem::Sprites().Texture(*s, ctx.renderer) : 0;
  if (s && preserveAspect && s->width > 0 && s->height > 0) {
    const float aspect = float(s->width) / s->height;
    // Too wide: a square sprite in a 200 x 100 rectangle gets a width of 100 and moves right by 50
    // to stay centred. The other branch does the same for height.
    if (rect.z / rect.w > aspect) {
      const float w = rect.w * aspect;
      rect.x += (rect.z - w) * 0.5f;
      rect.z = w;
    } else {
      const float h = rect.z / aspect;
      rect.y += (rect.w - h) * 0.5f;
      rect.w = h;
    }
  }
  // Slicing needs the sprite's pixel size; without a sprite the image falls through to one plain
  // quad.
  if (type == Sliced && s) {
    DrawSliced(ctx, rect, c, tex, {s->width, s->height});
    return;
  }
  if (type == Filled) {
    const float a = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == Horizontal) {
      glm::vec4 r = rect, uv{0, 0, 1, 1};
      r.z = rect.z * a;
      // Filling from the right moves the quad and its texture start together, so the picture is
      // uncovered, not squeezed. At 0.25 of a 200 pixel width the quad is 50 wide, starts 150 in
      // and samples from u = 0.75.
      if (fillOrigin == 1) {
        r.x = rect.x + rect.z - r.z;
        uv.x = 1 - a;
      } else {
        uv.z = a;
      }
      Push(ctx, r, c, tex, uv);
      return;
    }
    if (fillMethod == Vertical) {
      glm::vec4 r = rect, uv{0, 0, 1, 1};
      r.w = rect.w * a;
      if (fillOrigin == 1) {  // from the top
        uv.y = 1 - a;
      } else {
        // Screen y grows downward, so filling from the bottom pushes the quad's top edge down
        // while v still starts at 0.
        r.y = rect.y + rect.w - r.w;
        uv.w = a;
      }
      Push(ctx, r, c, tex, uv);
      return;
    }
    if (a <= 0) return;
    // A full fill draws the shared sprite texture and needs no mask.
    if (a < 1) tex = RadialTexture(ctx);
  }
  Push(ctx, rect, c, tex);
}

void Image::DrawSliced(UiDrawContext& ctx, glm::vec4 rect, glm::vec4 color, TextureId tex,
                       glm::ivec2 px) {
  // Border widths on screen: sprite pixels over the multiplier, in canvas units, then pixels.
  const float k = ctx.pixelsPerUnit / std::max(pixelsPerUnitMultiplier, 0.01f);
  float l = border.x * k, b = border.y * k, r = border.z * k, t = border.w * k;
  // Shrink the corners evenly when the rectangle is smaller than both borders.
  const float sx = (l + r) > rect.z ? rect.z / (l + r) : 1.0f;
  const float sy = (t + b) > rect.w ? rect.w / (t + b) : 1.0f;
  l *= sx, r *= sx, t *= sy, b *= sy;
  const float xs[4] = {rect.x, rect.x + l, rect.x + rect.z - r, rect.x + rect.z};
  const float ys[4] = {rect.y, rect.y + t, rect.y + rect.w - b, rect.y + rect.w};  // top down
  const float us[4] = {0, border.x / px.x, 1 - border.z / px.x, 1};
  const float vs[4] = {1, 1 - border.w / px.y, border.y / px.y, 0};  // v1 is the top row
  // Rows run from the top down while v runs up, so each patch takes vs[j + 1] as its lower v and
  // vs[j] as its upper one.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      Push(ctx, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, color, tex,
           {us[i], vs[j + 1], us[i + 1], vs[j]});
}

}  // namespace eng
