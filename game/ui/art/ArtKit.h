/*
 * Paints small pictures in memory by asking, for each pixel, how far it lies from a shape, and
 * saves them as PNG files. A drawing function makes a transparent Picture, calls Fill once per
 * layer from back to front and returns it; the distance functions give the shapes, Hex and Mix the
 * colours. Layers can only add paint, so the order of the Fill calls decides what shows.
 * VIREON_ART runs a block of Add calls before main, which queues names and drawing functions in
 * one shared list. Nothing is painted until the program walks that list, draws each item and saves
 * it.
 */
#pragma once
// The drawing kit of the user-interface sprites: pictures painted with signed distance fields
// (anti-aliased at any size), the shared pieces (buttons, panels, pills, icons), and a registry
// that each art file adds its sprites to, so panels bring their own art without touching a list.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace uiart {

// Channels run from 0 to 1. Colours handed to Fill carry straight alpha, while the pixels kept
// inside Picture are premultiplied, so the two must not be mixed up.
struct Rgba {
  float r, g, b, a;
};
inline Rgba Hex(unsigned v, float a = 1) {
  return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, a};
}
// t is not clamped: 0 gives x, 1 gives y, and values outside that range run past either end, so
// gradients divide by about the height they span.
inline Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

struct P {
  float x, y;
};

class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, {0, 0, 0, 0}) {}
  int w() const { return w_; }
  int h() const { return h_; }

  /// Paints where sdf < 0 with `color(x, y)`, anti-aliased over one pixel.
  void Fill(const std::function<float(P)>& sdf, const std::function<Rgba(P)>& color,
            float soft = 1.0f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Samples the pixel's centre, so an upright or level edge on a whole number falls between
        // two pixels and stays sharp.
        const P p{x + 0.5f, y + 0.5f};
        const float d = sdf(p);
        // The fade is `soft` pixels wide and centred on the outline: with soft 1, a distance of
        // -0.5 gives full cover, 0 gives half and 0.5 none. A soft of 8 spreads it four pixels to
        // each side, which is how the shadows blur. It divides, so it must be above zero.
        const float cover = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
        if (cover <= 0) continue;
        Rgba c = color(p);
        c.a *= cover;
        Over(px_[size_t(y) * w_ + x], c);
      }
  }
  void Fill(const std::function<float(P)>& sdf, Rgba c, float soft = 1.0f) {
    Fill(
        sdf, [c](P) { return c; }, soft);
  }

  // False when the surface cannot be made or the PNG cannot be written. The folder must already
  // exist.
  bool Save(const std::filesystem::path& file) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    auto* out = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Rgba& c = px_[size_t(y) * w_ + x];
        // Rows are stepped by pitch because SDL may pad them. ABGR8888 names a packed 32-bit
        // value, so on a little-endian machine the bytes lie as R, G, B, A.
        uint8_t* o = out + size_t(y) * s->pitch + x * 4;
        // Stored premultiplied while compositing; written straight.
        const float a = c.a;
        // Half-transparent white is held as four times 0.5 and written as 255, 255, 255, 128. An
        // untouched pixel has alpha 0 and skips the division.
        o[0] = uint8_t(std::lround(std::clamp(a > 0 ? c.r / a : 0.f, 0.f, 1.f) * 255));
        o[1] = uint8_t(std::lround(std::clamp(a > 0 ? c.g / a : 0.f, 0.f, 1.f) * 255));
        o[2] = uint8_t(std::lround(std::clamp(a > 0 ? c.b / a : 0.f, 0.f, 1.f) * 255));
        o[3] = uint8_t(std::lround(std::clamp(a, 0.f, 1.f) * 255));
      }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
  }

 private:
  // src comes with straight alpha and is multiplied here; dst is already premultiplied, so it is
  // only dimmed by what src leaves uncovered.
  static void Over(Rgba& dst, Rgba src) {
    const float a = src.a;
    dst.r = src.r * a + dst.r * (1 - a);
    dst.g = src.g * a + dst.g * (1 - a);
    dst.b = src.b * a + dst.b * (1 - a);
    dst.a = a + dst.a * (1 - a);
  }
  int w_, h_;
  std::vector<Rgba> px_;
};

// Signed distance functions -----------------------------------------------------------------

inline float RoundRect(P p, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Half sides of the inner box that is left once r is taken off each side. In Pill the shape is
  // 60 high and r is 30, so hy is 0 and the ends are half circles.
  const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  const float qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  // The root measures the distance outside the inner box, the min term the depth inside it, and
  // taking off r moves zero out to the rounded edge. In Pill, (60, 2) gives 30 - 30 = 0 and the
  // centre (60, 32) gives -30.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
inline float Circle(P p, float cx, float cy, float r) {
  return std::hypot(p.x - cx, p.y - cy) - r;
}
// Finds the nearest edge by squared distance and flips the sign at each edge crossed level with p.
// The points must follow the outline, in either direction; the last joins the first. An empty list
// gives a huge positive distance and paints nothing. Callers subtract a few pixels to grow the
// shape and round its corners.
inline float Polygon(P p, const std::vector<P>& v) {
  float d = 1e30f, s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const P e{v[j].x - v[i].x, v[j].y - v[i].y}, w{p.x - v[i].x, p.y - v[i].y};
    // Clamping keeps the nearest point on the edge itself, not on the endless line through it.
    const float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.f, 1.f);
    const float bx = w.x - e.x * t, by = w.y - e.y * t;
    d = std::min(d, bx * bx + by * by);
    // One end is tested with >= and the other with <, so a point level with a shared vertex does
    // not count both edges of an outline passing through it.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
inline std::vector<P> Scaled(std::vector<P> v, float sx, float sy, float ox = 0, float oy = 0) {
  for (P& p : v) p = {p.x * sx + ox, p.y * sy + oy};
  return v;
}

// Pieces ------------------------------------------------------------------------------------

/// A glossy rounded button: drop shadow, darker rim at the bottom, gradient face, top sheen.
inline Picture Button(unsigned top, unsigned bottom, unsigned rim) {
  const int W = 160, H = 112;
  const float r = 40;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 6, 12, W - 6, H - 2, r); }, Hex(0x000000, 0.22f), 5);
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, W - 4, H - 8, r); }, Hex(rim));
  // The face ends at 96 and the rim under it at 104, which leaves eight pixels of rim showing
  // below. The gradient divides by 92, the height of the face.
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, W - 4, H - 16, r); },
           [&](P p) { return Mix(Hex(top), Hex(bottom), (p.y - 4) / (H - 20)); });
  pic.Fill([&](P p) { return RoundRect(p, 18, 10, W - 18, 40, 16); }, Hex(0xFFFFFF, 0.22f), 2);
  return pic;
}

inline Picture Panel(unsigned top, unsigned bottom, float alpha, bool shadow) {
  const int W = 160, H = 160;
  Picture pic(W, H);
  if (shadow)
    pic.Fill([&](P p) { return RoundRect(p, 8, 14, W - 8, H - 2, 44); }, Hex(0, 0.25f), 8);
  pic.Fill([&](P p) { return RoundRect(p, 6, 6, W - 6, H - 10, 44); },
           [&](P p) { return Mix(Hex(top, alpha), Hex(bottom, alpha), p.y / H); });
  return pic;
}

inline Picture Pill() {
  const int W = 120, H = 64;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 30); }, Hex(0x10163A, 0.55f));
  pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 30) + 0.0f; },
           [&](P p) { return Hex(0xFFFFFF, p.y < H * 0.5f ? 0.08f : 0.0f); });
  return pic;
}

inline Picture Disc(int size, Rgba c, float soft = 1) {
  Picture pic(size, size);
  pic.Fill([&](P p) { return Circle(p, size / 2.f, size / 2.f, size / 2.f - 2); }, c, soft);
  return pic;
}

inline Picture Ring() {
  const int S = 128;
  Picture pic(S, S);
  // The absolute value turns the circle of radius 54 into a line, and taking off 8 thickens it
  // into a band from 46 to 62.
  pic.Fill([&](P p) { return std::abs(Circle(p, S / 2.f, S / 2.f, S / 2.f - 10)) - 8; },
           Hex(0xFFFFFF));
  return pic;
}

inline Picture Glow() {
  const int S = 256;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, S / 2.f, S / 2.f, S / 2.f - 1); },
           [&](P p) {
             const float d = std::hypot(p.x - S / 2.f, p.y - S / 2.f) / (S / 2.f);
             // Halfway out the alpha is 0.5 to the power 2.2, about 0.22. The max keeps the base
             // from going negative, where this power would be NaN.
             return Hex(0xFFFFFF, std::pow(std::max(0.f, 1 - d), 2.2f));
           });
  return pic;
}

inline Picture Energy() {
  const int S = 128;
  Picture pic(S, S);
  const std::vector<P> bolt =
      Scaled({{70, 4}, {22, 72}, {58, 72}, {44, 124}, {106, 48}, {68, 48}, {84, 4}}, 1, 1);
  pic.Fill([&](P p) { return Polygon(p, bolt) - 6; }, Hex(0x8A4B00));
  pic.Fill([&](P p) { return Polygon(p, bolt); },
           [&](P p) { return Mix(Hex(0xFFF176), Hex(0xFFB300), p.y / S); });
  pic.Fill(
      [&](P p) {
        return Polygon(p, Scaled({{70, 14}, {36, 64}, {54, 64}}, 1, 1));
      },
      Hex(0xFFFFFF, 0.45f));
  return pic;
}

inline Picture Gem() {
  const int S = 128;
  Picture pic(S, S);
  const std::vector<P> outline{{34, 18}, {94, 18}, {122, 48}, {64, 120}, {6, 48}};
  pic.Fill([&](P p) { return Polygon(p, outline) - 4; }, Hex(0x0B4F7A));
  pic.Fill([&](P p) { return Polygon(p, outline); }, Hex(0x29B6F6));
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{34, 18}, {94, 18}, {122, 48}, {6, 48}});
      },
      Hex(0x81D4FA));
  // The facets overlap the two base colours, so they must come after them.
  pic.Fill([&](P p) { return Polygon(p, {{44, 48}, {84, 48}, {64, 120}}); }, Hex(0x4FC3F7));
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{34, 18}, {64, 18}, {44, 48}, {6, 48}});
      },
      Hex(0xE1F5FE, 0.9f));
  pic.Fill([&](P p) { return Polygon(p, {{6, 48}, {44, 48}, {64, 120}}); }, Hex(0x0288D1, 0.8f));
  return pic;
}

inline Picture Heart() {
  const int S = 128;
  Picture pic(S, S);
  std::vector<P> v;
  for (int i = 0; i < 120; ++i) {
    const float t = i / 120.f * 6.2831853f;
    const float x = 16 * std::pow(std::sin(t), 3.f);
    // The curve's y points up and the picture's down, hence the minus below. At t = 0, y is 5 and
    // lands at 43, the notch; at half a turn it is -17 and lands at 117.8, the tip.
    const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    v.push_back({64 + x * 3.4f, 60 - y * 3.4f});
  }
  pic.Fill([&](P p) { return Polygon(p, v) - 5; }, Hex(0x7A0E1E));
  pic.Fill([&](P p) { return Polygon(p, v); },
           [&](P p) { return Mix(Hex(0xFF6B81), Hex(0xE5283E), p.y / S); });
  pic.Fill([&](P p) { return Circle(p, 40, 36, 11); }, Hex(0xFFFFFF, 0.55f), 2);
  return pic;
}

inline Picture Crown(bool lit) {
  const int S = 128;
  Picture pic(S, S);
  const std::vector<P> crown{{10, 38},  {38, 70},   {64, 24}, {90, 70},
                             {118, 38}, {106, 104}, {22, 104}};
  const Rgba edge = lit ? Hex(0x8A5A00) : Hex(0x2A2F45, 0.8f);
  pic.Fill([&](P p) { return Polygon(p, crown) - 5; }, edge);
  pic.Fill([&](P p) { return Polygon(p, crown); },
           [&](P p) {
             return lit ? Mix(Hex(0xFFE57F), Hex(0xFFA000), p.y / S)
                        : Mix(Hex(0x6B7090), Hex(0x474B66), p.y / S);
           });
  pic.Fill([&](P p) { return RoundRect(p, 22, 92, 106, 112, 4); },
           lit ? Hex(0xFFB300) : Hex(0x3C4058));
  for (float x : {10.f, 64.f, 118.f})
    pic.Fill([&](P p) { return Circle(p, x, x == 64 ? 22.f : 36.f, 9); },
             lit ? Hex(0xFFF8E1) : Hex(0x8A8FAE));
  return pic;
}

inline Picture Lock() {
  const int S = 128;
  Picture pic(S, S);
  auto segment = [](P p, P a, P b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float t =
        std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
    return std::hypot(p.x - a.x - ex * t, p.y - a.y - ey * t);
  };
  auto shackle = [&](P p) {
    // Only the upper half of the circle counts; below y = 50 the large value drops out of the min
    // and the two straight legs take over. Their lower ends are hidden by the body painted next.
    const float arc = p.y <= 50 ? std::abs(Circle(p, 64, 50, 26)) : 1e9f;
    return std::min({arc, segment(p, {38, 50}, {38, 72}), segment(p, {90, 50}, {90, 72})}) - 8;
  };
  pic.Fill(shackle, Hex(0xB0BEC5));
  pic.Fill([&](P p) { return RoundRect(p, 20, 60, 108, 122, 16); },
           [&](P p) { return Mix(Hex(0xFFCA28), Hex(0xF57F17), (p.y - 60) / 62); });
  pic.Fill([&](P p) { return Circle(p, 64, 86, 9); }, Hex(0x5D4037));
  pic.Fill([&](P p) { return RoundRect(p, 60, 86, 68, 106, 3); }, Hex(0x5D4037));
  return pic;
}

inline Picture Download() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 64, 64, 60); }, Hex(0xFFFFFF, 0.95f));
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{50, 24}, {78, 24}, {78, 62}, {98, 62}, {64, 100}, {30, 62}, {50, 62}});
      },
      Hex(0x42A5F5));
  pic.Fill([&](P p) { return RoundRect(p, 32, 104, 96, 112, 4); }, Hex(0x42A5F5));
  return pic;
}

inline Picture Play() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Polygon(p, {{36, 20}, {108, 64}, {36, 108}}) - 8; }, Hex(0xFFFFFF));
  return pic;
}

inline Picture Hand() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 64, 64, 40); }, Hex(0xFFFFFF, 0.35f), 4);
  pic.Fill([&](P p) { return Circle(p, 64, 64, 22); }, Hex(0xFFFFFF, 0.9f));
  return pic;
}

/// One sprite to write: resource "UI/<name>".
struct ArtItem {
  std::string name;
  std::function<Picture()> draw;
};
// The list is built on the first call, so art files can add to it during start-up in whatever
// order their static objects are initialised.
inline std::vector<ArtItem>& ArtItems() {
  static std::vector<ArtItem> items;
  return items;
}
/// Adds sprites at start-up: `VIREON_ART(MyPanelArt) { Add("name", [] { return ...; }); }`.
inline void Add(std::string name, std::function<Picture()> draw) {
  // Repeated names are accepted here; Run looks for them and refuses to draw.
  ArtItems().push_back({std::move(name), std::move(draw)});
}

}  // namespace uiart

// Declares the function, runs it while initialising a static bool, then opens its definition, so
// the braces after the macro become the body.
#define VIREON_ART(name)                                \
  static void name();                                   \
  static const bool name##_registered = (name(), true); \
  static void name()
