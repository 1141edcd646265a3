/*
 * Draws a label as whole-string textures made with SDL_ttf. Draw asks FitTo for the font size and
 * string that suit the rectangle, has Rasterise bring the cached glyph and outline textures up to
 * date, then pushes shadow, outline and glyphs in that order. FitTo relies on Measure, which
 * predicts the wrapped size without rendering. The fonts come from a cache shared through
 * UiSystem, so style is set before each use and the outline is put back to 0 after rendering.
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

Text::~Text() {
  // Textures belong to the renderer that made them, and the map keeps only its address, so it must
  // be known to be alive before it is used.
  for (auto& [renderer, r] : rasters_)
    if (UiSystem::RendererAlive(renderer)) {
      auto* live = const_cast<Renderer*>(renderer);
      if (r.glyphs.tex) live->DestroyTexture(r.glyphs.tex);
      if (r.outline.tex) live->DestroyTexture(r.outline.tex);
    }
}

namespace {
// A function-local static is built on first use, so SetTable works whatever the order of static
// initialisation.
std::function<std::string(std::string_view)>& Table() {
  static std::function<std::string(std::string_view)> lookup;
  return lookup;
}
}  // namespace

void Text::SetTable(std::function<std::string(std::string_view key)> lookup) {
  Table() = std::move(lookup);
}

// Text "@title" is replaced by the table's entry for "title"; a lone "@" stays. The lookup
// overwrites the text once, so the table has to be set before fields load, and a later table does
// not change labels already loaded.
void Text::FieldsLoaded() {
  if (text.size() > 1 && text[0] == '@' && Table())
    text = Table()(std::string_view(text).substr(1));
}

void Text::Fields(FieldList& f) {
  GraphicFields(f);
  f("text", text)("fontSize", fontSize)("alignment", alignment)("bold", bold)("wrap", wrap);
  f("outline", outline)("outlineColor", outlineColor)("shadow", shadow)("shadowColor", shadowColor);
  f("fit", fit)("minFontSize", minFontSize);
}

void Text::Rasterise(UiDrawContext& ctx, Raster& r, const std::string& shown, int px, int wrapPx,
                     int outlinePx) {
  // A renderer made where a dead one was would not know the old texture: check it is ours.
  if (r.tex && ctx.renderer && ctx.renderer->TextureSize(r.tex) != r.size) r = {};
  // Compared field by field: this runs for every label every frame.
  const bool same = r.px == px && r.wrapPx == wrapPx && r.outlinePx == outlinePx &&
                    r.bold == bold && r.text == shown;
  // A zero size records that nothing could be rendered, so the same failing string is not tried
  // again each frame. Without a renderer the size alone is enough.
  if (same && (r.tex || !ctx.renderer || r.size.x == 0)) return;
  r.text = shown;
  r.px = px;
  r.wrapPx = wrapPx;
  r.outlinePx = outlinePx;
  r.bold = bold;
  r.size = {0, 0};
  TTF_Font* font = UiSystem::Fonts().Get(px);
  if (!font || shown.empty()) return;
  TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SetFontOutline(font, outlinePx);
  // Rendered in white because colour is given at Push: the same glyph texture serves both the
  // shadow and the text.
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, wrapPx)
                              : TTF_RenderUTF8_Blended(font, shown.c_str(), white);
  // The font is shared and Measure does not set the outline, so one left on would enlarge later
  // measurements.
  TTF_SetFontOutline(font, 0);
  if (!s) return;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return;
  r.size = {rgba->w, rgba->h};
  if (ctx.renderer) {
    // Surface rows may be padded (pitch above width * 4), so they are packed one by one.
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

// Size of the text at the full font size, with no wrapping or fitting applied.
glm::vec2 Text::PreferredSize() {
  TTF_Font* font = UiSystem::Fonts().Get(std::max(fontSize, 1));
  if (!font || text.empty()) return {0, 0};
  int w = 0, h = 0;
  TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return {float(w), float(h)};
}

namespace {
size_t CodepointCount(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes look like 10xxxxxx; counting the others counts code points, so "é"
  // (two bytes) adds one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
/// The first `n` code points of `s`, trailing spaces dropped.
std::string CodepointPrefix(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Stops on the first byte of the next code point, so a multi-byte character is never split.
      if (seen == n) break;
      ++seen;
    }
  }
  std::string out = s.substr(0, i);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  return out;
}
}  // namespace

glm::vec2 Text::Measure(const std::string& s, int size, float wrapWidth) const {
  TTF_Font* font = UiSystem::Fonts().Get(std::max(size, 1));
  if (!font || s.empty()) return {0, 0};
  TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  auto width = [font](const std::string& line) {
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
    return float(w);
  };
  const float height = float(TTF_FontHeight(font));
  const float skip = float(TTF_FontLineSkip(font));
  // Greedy word wrap as the renderer does it: breaks at spaces and new lines, a word wider
  // than the line taking as many lines as it needs.
  float widest = 0;
  int lines = 0;
  size_t start = 0;
  // The <= lets a trailing new line count: "a\n" measures as two lines.
  while (start <= s.size()) {
    const size_t end = std::min(s.find('\n', start), s.size());
    const std::string para = s.substr(start, end - start);
    if (wrapWidth <= 0) {
      widest = std::max(widest, width(para));
      ++lines;
    } else {
      std::string line;
      auto flush = [&] {
        const float w = width(line);
        // A 250 wide word in a 100 wide line takes 3 lines. The 0.001 keeps rounding noise at an
        // exact multiple from adding one, and max makes an empty line count.
        lines += std::max(1, int(std::ceil(w / wrapWidth - 0.001f)));
        widest = std::max(widest, std::min(w, wrapWidth));
        line.clear();
      };
      size_t i = 0;
      while (i <= para.size()) {
        const size_t sp = std::min(para.find(' ', i), para.size());
        const std::string word = para.substr(i, sp - i);
        std::string joined = line;
        if (!joined.empty()) joined += ' ';
        joined += word;
        if (!line.empty() && width(joined) > wrapWidth) {
          flush();
          line = word;
        } else {
          line = joined;
        }
        i = sp + 1;
      }
      flush();
    }
    start = end + 1;
  }
  return {widest, height + skip * float(std::max(lines - 1, 0))};
}

const Text::Fitting& Text::FitTo(glm::vec2 box) {
  // Everything that affects the result is in the key, so an unchanged label costs one comparison
  // per frame. The box is rounded to whole units, so tiny changes reuse the last fit. The returned
  // reference is overwritten by the next differing call.
  const FitKey key{text, fontSize, minFontSize, bold, wrap, fit, glm::ivec2(glm::round(box))};
  if (key == fitKey_) return fitting_;
  fitKey_ = key;
  fitting_ = {std::max(fontSize, 1), text, {0, 0}, false};
  const float wrapWidth = wrap ? box.x : 0.0f;
  fitting_.size = Measure(text, fitting_.fontSize, wrapWidth);
  // Tiny rectangles are anchors for free-standing labels, not boxes to fit.
  if (!fit || text.empty() || box.x < 4 || box.y < 4) return fitting_;
  // A little slack: the line height includes space above and below the glyphs.
  auto fits = [&](glm::vec2 m, int size) {
    return m.x <= box.x + 0.5f && m.y <= std::max(box.y * 1.1f + 2.0f, size * 1.0f);
  };
  // With no minimum set, the floor is two thirds of the font size rounded up: 24 gives 50 / 3 =
  // 16.
  const int floor =
      std::clamp(minFontSize > 0 ? minFontSize : (fontSize * 2 + 2) / 3, 1, fitting_.fontSize);
  int size = fitting_.fontSize;
  glm::vec2 m = fitting_.size;
  while (!fits(m, size) && size > floor) {
    // Steps shrink with the size: 40 drops by 2, anything under 32 by 1, and never past the floor.
    size = std::max(floor, size - std::max(1, size / 16));
    m = Measure(text, size, wrapWidth);
  }
  fitting_.fontSize = size;
  fitting_.size = m;
  if (fits(m, size)) return fitting_;
  // Still too long at the floor: keep the longest beginning that fits with an ellipsis.
  const std::string dots = "\u2026";
  // Binary search: hi is a length known or taken not to fit, as the whole text already failed. lo
  // starts at 0 untested, so if nothing fits the ellipsis alone remains. With 10 code points of
  // which 6 fit, it tries 5, 7, 6 and keeps 6.
  size_t lo = 0, hi = CodepointCount(text);
  while (lo + 1 < hi) {
    const size_t mid = (lo + hi) / 2;
    if (fits(Measure(CodepointPrefix(text, mid) + dots, size, wrapWidth), size))
      lo = mid;
    else
      hi = mid;
  }
  fitting_.text = CodepointPrefix(text, lo) + dots;
  fitting_.size = Measure(fitting_.text, size, wrapWidth);
  fitting_.shortened = true;
  return fitting_;
}

namespace {
/// Raster sizes come in steps, so a scale animation re-rasterises a few times, not per frame;
/// the raster is drawn scaled to the exact size.
int PixelStep(float exact) {
  const int step = exact < 24 ? 1 : 4;
  // Rounds up so the raster is shrunk rather than stretched: 20.3 gives 21 and 25 gives 28. Above
  // 512 it is enlarged instead.
  return std::clamp(int(std::ceil(exact / step)) * step, 1, 512);
}
}  // namespace

void Text::Draw(UiDrawContext& ctx, glm::vec4 rect) {
  if (text.empty()) return;
  const float k = ctx.pixelsPerUnit;
  // The rectangle is in pixels, while fitting works in canvas units.
  const Fitting& fitted = FitTo(glm::vec2(rect.z, rect.w) / std::max(k, 1e-6f));
  const std::string& shown = fitted.text;
  const int size = fitted.fontSize;
  const float exact = std::max(size * k, 1.0f);
  const int px = PixelStep(exact);
  const float scale = exact / px;
  // Wrap width from the rectangle in the raster's pixels.
  const int wrapPx = wrap ? std::max(1, int(std::lround(rect.z / scale))) : 0;
  Rasters& rs = rasters_[ctx.renderer];
  Raster& glyphs = rs.glyphs;
  Raster& outlined = rs.outline;
  Rasterise(ctx, glyphs, shown, px, wrapPx, 0);
  // The outline is scaled from canvas units to raster pixels: 2 units at size 24, rasterised at
  // 48, become 4.
  const int outlinePx =
      outline > 0 ? std::max(1, int(std::lround(outline * px / float(std::max(size, 1))))) : 0;
  if (outlinePx) Rasterise(ctx, outlined, shown, px, wrapPx, outlinePx);
  if (glyphs.size.x <= 0) return;
  // Alignment counts row by row from the top left: 5 is column 2, row 1, so right and middle.
  const int col = alignment % 3, row = alignment / 3;
  glm::vec4 r{0, 0, glyphs.size.x * scale, glyphs.size.y * scale};
  r.x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.z - r.z) * 0.5f : rect.x + rect.z - r.z;
  r.y = row == 0 ? rect.y : row == 1 ? rect.y + (rect.w - r.w) * 0.5f : rect.y + rect.w - r.w;
  if (scale > 0.999f) {  // pixel-exact: keep glyph edges on pixels
    r.x = std::round(r.x);
    r.y = std::round(r.y);
  }
  if (shadow) {
    glm::vec4 sc = shadowColor;
    // Label and tint alpha apply here too, so the shadow fades together with the text.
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
