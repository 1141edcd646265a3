/*
 * Renders a label's string to textures through SDL_ttf and pushes them as coloured quads. Draw
 * picks a raster size in pixels, has Rasterise bring the cached rasters up to date, then pushes
 * shadow, outline and glyphs in that order, so the glyphs lie on top. The rasters are kept per
 * renderer, because a texture id means something only to the renderer that made it.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// Textures of a renderer that is no longer current are skipped, since its pointer may no longer be
// dereferenced.
Text::~Text() {
  for (auto& [renderer, r] : rasters_)
    if (UiSystem::RendererAlive(renderer)) {
      auto* live = const_cast<Renderer*>(renderer);
      if (r.glyphs.tex) live->DestroyTexture(r.glyphs.tex);
      if (r.outline.tex) live->DestroyTexture(r.outline.tex);
    }
}

void Text::Fields(FieldList& f) {
  GraphicFields(f);
  f("text", text)("fontSize", fontSize)("alignment", alignment)("bold", bold)("wrap", wrap);
  f("outline", outline)("outlineColor", outlineColor)("shadow", shadow)("shadowColor", shadowColor);
}

void Text::Rasterise(UiDrawContext& ctx, Raster& r, int px, int wrapPx, int outlinePx) {
  // A renderer made where a dead one was would not know the old texture: check it is ours.
  if (r.tex && ctx.renderer && ctx.renderer->TextureSize(r.tex) != r.size) r = {};
  // Compared field by field: this runs for every label every frame.
  const bool same = r.px == px && r.wrapPx == wrapPx && r.outlinePx == outlinePx &&
                    r.bold == bold && r.text == text;
  if (same && (r.tex || !ctx.renderer || r.size.x == 0)) return;
  r.text = text;
  r.px = px;
  r.wrapPx = wrapPx;
  r.outlinePx = outlinePx;
  r.bold = bold;
  // Zeroed before the steps that can fail, so after an early return Draw sees width 0 and pushes
  // nothing.
  r.size = {0, 0};
  TTF_Font* font = UiSystem::Fonts().Get(px);
  if (!font || text.empty()) return;
  TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SetFontOutline(font, outlinePx);
  // The colour is not part of the cache key: glyphs are rendered white and coloured in Push, so a
  // colour change needs no new raster.
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrapPx)
                              : TTF_RenderUTF8_Blended(font, text.c_str(), white);
  // The font is shared by every label of this pixel size. A leftover outline would enlarge what
  // PreferredSize measures, as it sets the style but not the outline.
  TTF_SetFontOutline(font, 0);
  if (!s) return;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return;
  r.size = {rgba->w, rgba->h};
  if (ctx.renderer) {
    // SDL may pad surface rows (pitch above width * 4), while this buffer is packed, hence the
    // copy row by row.
    std::vector<uint8_t> pixels(size_t(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&pixels[size_t(y) * rgba->w * 4],
                  static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                  size_t(rgba->w) * 4);
    if (r.tex)
      ctx.renderer->UpdateTexture(r.tex, rgba->w, rgba->h, pixels.data());
    else
      r.tex = ctx.renderer->CreateTexture(rgba->w, rgba->h, pixels.data());
  }
  SDL_FreeSurface(rgba);
}

// Measures at fontSize itself, not at a raster size, so the result is already in canvas units.
glm::vec2 Text::PreferredSize() {
  TTF_Font* font = UiSystem::Fonts().Get(std::max(fontSize, 1));
  if (!font || text.empty()) return {0, 0};
  int w = 0, h = 0;
  TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return {float(w), float(h)};
}

namespace {
/// Raster sizes come in steps, so a scale animation re-rasterises a few times, not per frame;
/// the raster is drawn scaled to the exact size.
int PixelStep(float exact) {
  // For example, 20.3 gives 21 and 25 gives 28. Above 512 the raster stays at 512 and is drawn
  // enlarged.
  const int step = exact < 24 ? 1 : 4;
  return std::clamp(int(std::ceil(exact / step)) * step, 1, 512);
}
}  // namespace

void Text::Draw(UiDrawContext& ctx, glm::vec4 rect) {
  if (text.empty()) return;
  const float k = ctx.pixelsPerUnit;
  const float exact = std::max(fontSize * k, 1.0f);
  const int px = PixelStep(exact);
  // With fontSize 30 and k 1, px is 32 and scale 0.9375, so a rectangle 300 wide wraps at 320
  // raster pixels.
  const float scale = exact / px;
  // Wrap width from the rectangle in the raster's pixels.
  const int wrapPx = wrap ? std::max(1, int(std::lround(rect.z / scale))) : 0;
  Rasters& rs = rasters_[ctx.renderer];
  Raster& glyphs = rs.glyphs;
  Raster& outlined = rs.outline;
  Rasterise(ctx, glyphs, px, wrapPx, 0);
  const int outlinePx =
      outline > 0 ? std::max(1, int(std::lround(outline * px / float(std::max(fontSize, 1))))) : 0;
  if (outlinePx) Rasterise(ctx, outlined, px, wrapPx, outlinePx);
  if (glyphs.size.x <= 0) return;
  // Alignment counts row by row: MiddleRight is 5, giving column 2 and row 1.
  const int col = alignment % 3, row = alignment / 3;
  glm::vec4 r{0, 0, glyphs.size.x * scale, glyphs.size.y * scale};
  r.x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.z - r.z) * 0.5f : rect.x + rect.z - r.z;
  r.y = row == 0 ? rect.y : row == 1 ? rect.y + (rect.w - r.w) * 0.5f : rect.y + rect.w - r.w;
  if (scale > 0.999f) {  // pixel-exact: keep glyph edges on pixels
    r.x = std::round(r.x);
    r.y = std::round(r.y);
  }
  // The label's own alpha is multiplied in, so the shadow fades with it.
  if (shadow) {
    glm::vec4 sc = shadowColor;
    sc.a *= ctx.alpha * color.a * tint.a;
    const float off = std::max(1.0f, 3.0f * k);
    Push(ctx, {r.x, r.y + off, r.z, r.w}, sc, glyphs.tex);
  }
  if (outlinePx && outlined.size.x > 0) {
    glm::vec4 oc = outlineColor;
    oc.a *= ctx.alpha * color.a * tint.a;
    // The outlined raster is larger by the outline on every side.
    const float o = outlinePx * scale;
    Push(ctx, {r.x - o, r.y - o, outlined.size.x * scale, outlined.size.y * scale}, oc,
         outlined.tex);
  }
  Push(ctx, r, drawColor(ctx.alpha), glyphs.tex);
}
}  // namespace eng
