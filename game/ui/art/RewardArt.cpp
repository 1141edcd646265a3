// Sprites of the daily rewards, the wheel, the skins and the achievements panels.
#include <cmath>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

// Draws the prize wheel, calendar cards, ribbons, tabs and icons as layered shapes, then registers
// them by name. Shapes are signed distances, negative inside: subtracting a number grows a shape,
// abs(...) - n keeps a band around its edge, min joins shapes and max intersects them. Cards,
// ribbons and stages are one function each, registered several times with different colours. The
// wheel and its lights share the angle helpers and the same canvas size and centre, so a light
// lies exactly over its segment.
constexpr float kPi = 3.14159265f;

/// Angle of `p` around (cx, cy), clockwise from straight up, in [-pi, pi).
float AngleFromTop(P p, float cx, float cy) {
  return std::atan2(p.x - cx, cy - p.y);
}
float AngleDiff(float a, float b) {
  // Adding 3 * pi keeps the fmod argument positive for the angles used here, where a - b is no
  // lower than -11 * pi / 4. For a = -pi / 4 and b = 7 * pi / 4, the same direction, the sum is pi
  // and the result is 0.
  float d = std::fmod(a - b + 3 * kPi, 2 * kPi) - kPi;
  return std::abs(d);
}
/// A wheel wedge centred on `centre` (radians from the top), `half` wide each side.
float Wedge(P p, float cx, float cy, float r0, float r1, float centre, float half) {
  const float r = std::hypot(p.x - cx, p.y - cy);
  // Multiplying by the radius turns radians into arc length, so this edge is in pixels like the
  // two radial ones: 0.1 radians outside at r = 100 counts as 10. The floor of 1 keeps the factor
  // from vanishing at the centre.
  const float ang = (AngleDiff(AngleFromTop(p, cx, cy), centre) - half) * std::max(r, 1.f);
  // The largest of the three decides, so a point is inside only if it is within the outer radius,
  // beyond the inner one and within the angle.
  return std::max({r - r1, r0 - r, ang});
}

// Entry i colours the segment centred i * 45 degrees clockwise from the top. The loops over
// segments and lights count to 8 as well, so a change in length has to reach them too.
const unsigned kSegments[8] = {0xFFCA28, 0xFF7086, 0x4FC3F7, 0xFFA726,
                               0x26C6DA, 0xAB7BFF, 0xFFD54F, 0x66BB6A};

Picture Wheel() {
  const int S = 640;
  const float c = S / 2.f;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, c, c + 8, c - 4); }, Hex(0, 0.3f), 10);
  pic.Fill([&](P p) { return Circle(p, c, c, c - 6); },
           [&](P p) { return Mix(Hex(0xFFE082), Hex(0xE09000), p.y / S); });
  pic.Fill([&](P p) { return Circle(p, c, c, c - 34); }, Hex(0x7A3E00));
  for (int i = 0; i < 8; ++i) {
    const Rgba base = Hex(kSegments[i]);
    // Trimming 0.012 radians from each side leaves 0.024 between neighbours, about 6.7 pixels at
    // radius 280. The dark disc underneath shows through as the dividing lines.
    pic.Fill([&](P p) { return Wedge(p, c, c, 0, c - 40, i * kPi / 4, kPi / 8 - 0.012f); },
             [&](P p) {
               const float r = std::hypot(p.x - c, p.y - c) / (c - 40);
               // The tint is lightest at the hub and reaches the plain colour at r = 1 / 1.2,
               // about 233 of the 280 pixels; min holds it there to the rim.
               return Mix(Mix(base, Hex(0xFFFFFF), 0.35f), base, std::min(1.f, r * 1.2f));
             });
  }
  // Rim bulbs between the segments and at their centres.
  for (int i = 0; i < 16; ++i) {
    // Sixteen steps of pi / 8 put even bulbs at segment centres and odd ones on the borders.
    // Radius 300 is the middle of the gold rim, which spans 286 to 314; i = 4 lands at (620, 320).
    const float a = i * kPi / 8;
    const float x = c + (c - 20) * std::sin(a), y = c - (c - 20) * std::cos(a);
    pic.Fill([&](P p) { return Circle(p, x, y, 9); }, Hex(i % 2 ? 0xFFF8E1 : 0xFFFFFF));
  }
  return pic;
}

Picture WheelLight(int i) {
  const int S = 640;
  const float c = S / 2.f;
  Picture pic(S, S);
  // Slightly wider than the segment it lights, so the glow spills into the dividing gaps. Its
  // opacity climbs with the radius to 0.7 at the outer edge.
  pic.Fill([&](P p) { return Wedge(p, c, c, 24, c - 36, i * kPi / 4, kPi / 8 + 0.01f); },
           [&](P p) {
             const float r = std::hypot(p.x - c, p.y - c) / (c - 36);
             return Hex(0xFFFDE7, 0.25f + 0.45f * r);
           },
           3);
  // Drawn after the glow, this traces the wedge's border with a stroke 8 pixels wide.
  pic.Fill(
      [&](P p) { return std::abs(Wedge(p, c, c, 24, c - 38, i * kPi / 4, kPi / 8 - 0.01f)) - 4; },
      Hex(0xFFFFFF, 0.95f));
  return pic;
}

Picture Pointer() {
  const int W = 96, H = 120;
  Picture pic(W, H);
  const std::vector<P> arrow{{8, 8}, {88, 8}, {48, 112}};
  // The same arrow grown by 6 pixels goes underneath and remains visible as a dark outline.
  pic.Fill([&](P p) { return Polygon(p, arrow) - 6; }, Hex(0x7A1E1E));
  pic.Fill([&](P p) { return Polygon(p, arrow); },
           [&](P p) { return Mix(Hex(0xFF8A80), Hex(0xE53935), p.y / H); });
  pic.Fill([&](P p) { return Circle(p, 48, 30, 10); }, Hex(0xFFFFFF, 0.8f));
  return pic;
}

Picture Hub() {
  const int S = 200;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 100, 104, 92); }, Hex(0, 0.3f), 6);
  pic.Fill([&](P p) { return Circle(p, 100, 100, 90); },
           [&](P p) { return Mix(Hex(0xFFF59D), Hex(0xF9A825), p.y / S); });
  pic.Fill([&](P p) { return Circle(p, 100, 100, 74); },
           [&](P p) { return Mix(Hex(0xFF7043), Hex(0xD84315), p.y / S); });
  pic.Fill([&](P p) { return RoundRect(p, 50, 40, 150, 80, 20); }, Hex(0xFFFFFF, 0.25f));
  return pic;
}

/// A day card of the calendar; `big` for the seventh day.
Picture DayCard(unsigned top, unsigned bottom, unsigned rim) {
  const int W = 160, H = 200;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 6, 12, W - 6, H - 2, 28); }, Hex(0, 0.18f), 5);
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, W - 4, H - 8, 28); }, Hex(rim));
  // Inset 6 pixels from the rim shape on every side, which leaves an even border.
  pic.Fill([&](P p) { return RoundRect(p, 10, 10, W - 10, H - 14, 22); },
           [&](P p) { return Mix(Hex(top), Hex(bottom), p.y / H); });
  pic.Fill([&](P p) { return RoundRect(p, 10, 10, W - 10, 52, 18); }, Hex(rim, 0.85f));
  return pic;
}

// The canvas is 40 pixels larger each way than a day card. Centred over one, the main ring spans 7
// to 21 pixels from the edge, just outside the card's rim, which starts at 24.
Picture TodayGlow() {
  const int W = 200, H = 240;
  Picture pic(W, H);
  pic.Fill([&](P p) { return std::abs(RoundRect(p, 14, 14, W - 14, H - 14, 34)) - 7; },
           Hex(0xFFE066), 3);
  pic.Fill([&](P p) { return std::abs(RoundRect(p, 6, 6, W - 6, H - 6, 40)) - 4; },
           Hex(0xFFF6C2, 0.5f), 6);
  return pic;
}

Picture Check() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 64, 66, 58); }, Hex(0, 0.25f), 4);
  pic.Fill([&](P p) { return Circle(p, 64, 62, 56); },
           [&](P p) { return Mix(Hex(0x81E06B), Hex(0x2E9E3E), p.y / S); });
  auto seg = [](P p, P a, P b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    // Position of the nearest point along the stroke, clamped so that points past an end measure
    // to that end. For (36, 84) and the first stroke t is 0.5, nearest point (46, 74). The two
    // ends must differ, or the division is by zero.
    const float t =
        std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
    return std::hypot(p.x - a.x - ex * t, p.y - a.y - ey * t);
  };
  pic.Fill(
      [&](P p) {
        // The strokes share the point (56, 84), so min joins them into one tick, 18 pixels thick
        // with round ends.
        return std::min(seg(p, {36, 64}, {56, 84}), seg(p, {56, 84}, {94, 42})) - 9;
      },
      Hex(0xFFFFFF));
  return pic;
}

Picture Burst() {
  const int S = 256;
  const float c = S / 2.f;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        const float a = AngleFromTop(p, c, c);
        const float r = std::hypot(p.x - c, p.y - c);
        const float ray = std::abs(std::sin(a * 6));
        // The sine's absolute value peaks 12 times per turn, giving 12 rays, and the sixth power
        // narrows them. Straight up gives radius 60, 15 degrees further gives 120.
        return r - (60 + 60 * std::pow(ray, 6.f));
      },
      [&](P p) {
        const float r = std::hypot(p.x - c, p.y - c) / c;
        // Opacity reaches zero at 0.9 * 128 = 115 pixels, just short of the ray tips; max stops it
        // from going negative beyond.
        return Hex(0xFFF59D, std::max(0.f, 0.9f - r));
      },
      3);
  return pic;
}

Picture Infinite() {
  const int S = 128;
  Picture pic(S, S);
  // Two circle outlines side by side. Their centre lines are 4 pixels apart at the middle, so
  // strokes of half width 8 merge there into the figure eight.
  auto lemniscate = [](P p) {
    const float d1 = std::abs(Circle(p, 40, 64, 22)), d2 = std::abs(Circle(p, 88, 64, 22));
    return std::min(d1, d2) - 8;
  };
  pic.Fill([&](P p) { return lemniscate(p) - 4; }, Hex(0x8A4B00));
  pic.Fill(lemniscate, [&](P p) { return Mix(Hex(0xFFF176), Hex(0xFFB300), p.y / S); });
  return pic;
}

Picture Close() {
  const int S = 96;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 48, 50, 44); }, Hex(0, 0.25f), 4);
  pic.Fill([&](P p) { return Circle(p, 48, 46, 42); },
           [&](P p) { return Mix(Hex(0xFF8A80), Hex(0xD32F2F), p.y / S); });
  auto bar = [](P p, float a) {
    // Rotates the point about (48, 46), the bar's centre, so a slanted bar can be tested as a
    // level rectangle. At pi / 4, (58, 56) becomes about (62, 46), which is inside.
    const float x = (p.x - 48) * std::cos(a) + (p.y - 46) * std::sin(a);
    const float y = -(p.x - 48) * std::sin(a) + (p.y - 46) * std::cos(a);
    return RoundRect({x + 48, y + 46}, 20, 40, 76, 52, 6);
  };
  pic.Fill([&](P p) { return std::min(bar(p, kPi / 4), bar(p, -kPi / 4)); }, Hex(0xFFFFFF));
  return pic;
}

Picture Map() {
  const int S = 128;
  Picture pic(S, S);
  const std::vector<P> sheet{{10, 24},   {44, 12},  {84, 24},  {118, 12},
                             {118, 104}, {84, 116}, {44, 104}, {10, 116}};
  pic.Fill([&](P p) { return Polygon(p, sheet) - 4; }, Hex(0x6D4C41));
  pic.Fill([&](P p) { return Polygon(p, sheet); },
           [&](P p) { return Mix(Hex(0xFFF3C4), Hex(0xF2D28B), p.y / S); });
  // The creases sit at the sheet's bends, x = 44 and x = 84; move them with the vertices.
  pic.Fill([&](P p) { return RoundRect(p, 43, 14, 46, 104, 1); }, Hex(0xC8A96B));
  pic.Fill([&](P p) { return RoundRect(p, 82, 24, 85, 114, 1); }, Hex(0xC8A96B));
  pic.Fill([&](P p) { return Circle(p, 70, 50, 14); }, Hex(0xE53935));
  // The triangle's top edge is 24 wide at y = 56, where the disc is slightly wider, so the two
  // merge into a pin without corners showing.
  pic.Fill([&](P p) { return Polygon(p, {{58, 56}, {82, 56}, {70, 84}}); }, Hex(0xE53935));
  pic.Fill([&](P p) { return Circle(p, 70, 50, 6); }, Hex(0xFFFFFF));
  return pic;
}

Picture Ribbon(unsigned top, unsigned bottom) {
  const int W = 480, H = 120;
  Picture pic(W, H);
  const std::vector<P> band{{40, 20}, {440, 20}, {470, 60}, {440, 100}, {40, 100}, {10, 60}};
  pic.Fill([&](P p) { return Polygon(p, band) + 0.f; }, Hex(0, 0.2f), 6);
  pic.Fill([&](P p) { return Polygon(p, band); },
           [&](P p) { return Mix(Hex(top), Hex(bottom), p.y / H); });
  pic.Fill([&](P p) { return RoundRect(p, 50, 26, 430, 50, 10); }, Hex(0xFFFFFF, 0.2f));
  return pic;
}

Picture Bar(bool fill) {
  const int W = 64, H = 64;
  Picture pic(W, H);
  if (fill)
    pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 28); },
             [&](P p) { return Mix(Hex(0xFFE57F), Hex(0xFFA000), p.y / H); });
  else
    pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 28); }, Hex(0x2A2F55, 0.6f));
  return pic;
}

Picture Stage(unsigned top, unsigned bottom, unsigned rim) {
  const int W = 160, H = 120;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 6, 10, W - 6, H - 2, 26); }, Hex(0, 0.2f), 5);
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, W - 4, H - 8, 26); }, Hex(rim));
  // The rim is 4 pixels wide at the top and sides but 6 at the bottom, which gives the tile a
  // thicker lower edge.
  pic.Fill([&](P p) { return RoundRect(p, 8, 8, W - 8, H - 14, 22); },
           [&](P p) { return Mix(Hex(top), Hex(bottom), p.y / H); });
  return pic;
}

Picture Marker() {
  const int W = 140, H = 80;
  Picture pic(W, H);
  const std::vector<P> tag{{4, 8}, {110, 8}, {136, 40}, {110, 72}, {4, 72}};
  pic.Fill([&](P p) { return Polygon(p, tag) - 3; }, Hex(0x8A2A00));
  pic.Fill([&](P p) { return Polygon(p, tag); },
           [&](P p) { return Mix(Hex(0xFFAB40), Hex(0xF4511E), p.y / H); });
  return pic;
}

Picture Arrow() {
  const int S = 96;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Polygon(p, {{16, 32}, {80, 32}, {48, 72}}) - 6; }, Hex(0xFFFFFF));
  return pic;
}

Picture Shade() {
  const int S = 16;
  Picture pic(S, S);
  // Growing the square by 1 pushes its edge outside the picture, so the border pixels are covered
  // as fully as the middle.
  pic.Fill([&](P p) { return RoundRect(p, 0, 0, S, S, 0) - 1; }, Hex(0x0A0E2A, 0.7f), 0.01f);
  return pic;
}

Picture Tab(bool on) {
  const int W = 200, H = 96;
  Picture pic(W, H);
  // The lower edge lies 40 pixels below the picture, so the rounded bottom corners are cut off and
  // the tab's sides run straight down to the picture's edge.
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, W - 4, H + 40, 30); },
           on ? Hex(0xFFFFFF) : Hex(0xB9C3E6));
  if (on) pic.Fill([&](P p) { return RoundRect(p, 4, 4, W - 4, 16, 8); }, Hex(0xFFB300));
  return pic;
}

Picture Card(unsigned top, unsigned bottom, unsigned rim) {
  const int S = 160;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 6, 10, S - 6, S - 2, 30); }, Hex(0, 0.18f), 5);
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, S - 4, S - 8, 30); }, Hex(rim));
  pic.Fill([&](P p) { return RoundRect(p, 10, 10, S - 10, S - 14, 24); },
           [&](P p) { return Mix(Hex(top), Hex(bottom), p.y / S); });
  return pic;
}

Picture Frame() {
  const int S = 160;
  Picture pic(S, S);
  pic.Fill([&](P p) { return std::abs(RoundRect(p, 8, 8, S - 8, S - 8, 40)) - 6; }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return std::abs(RoundRect(p, 16, 16, S - 16, S - 16, 32)) - 2; },
           Hex(0xFFD54F, 0.9f));
  return pic;
}

}  // namespace

VIREON_ART(RewardArt) {
  Add("tab_on", [] { return Tab(true); });
  Add("tab_off", [] { return Tab(false); });
  Add("skin_card", [] { return Card(0xFFFFFF, 0xE6EBF7, 0x8C9BD8); });
  Add("preview_frame", [] { return Frame(); });
  Add("btn_white", [] { return Button(0xFFFFFF, 0xE3EAF2, 0xA7B4C6); });
  Add("dial_wheel", [] { return Wheel(); });
  // Capturing i by value gives each lambda its own segment number, even if it runs after the loop
  // has moved on.
  for (int i = 0; i < 8; ++i) Add("dial_light" + std::to_string(i), [i] { return WheelLight(i); });
  Add("dial_pointer", [] { return Pointer(); });
  Add("dial_hub", [] { return Hub(); });
  Add("sign_day", [] { return DayCard(0xFFFFFF, 0xE7ECF8, 0x5C7CFA); });
  Add("sign_day7", [] { return DayCard(0xFFF8E1, 0xFFE0A3, 0xFF8F00); });
  Add("sign_day_done", [] { return DayCard(0xE6E9F2, 0xCDD3E2, 0x9AA3BD); });
  Add("sign_today", [] { return TodayGlow(); });
  Add("sign_check", [] { return Check(); });
  Add("sign_burst", [] { return Burst(); });
  Add("icon_infinite", [] { return Infinite(); });
  Add("icon_close", [] { return Close(); });
  Add("icon_map", [] { return Map(); });
  Add("icon_arrow", [] { return Arrow(); });
  Add("ribbon_blue", [] { return Ribbon(0x7C9BFF, 0x4A63D8); });
  Add("ribbon_orange", [] { return Ribbon(0xFFB74D, 0xF57C00); });
  Add("bar_back", [] { return Bar(false); });
  Add("stage_locked", [] { return Stage(0xC9CED8, 0x979DAB, 0x646A78); });
  Add("stage_open", [] { return Stage(0xFFE082, 0xFFB300, 0xC77800); });
  Add("stage_done", [] { return Stage(0xA5D6A7, 0x66BB6A, 0x2E7D32); });
  Add("score_marker", [] { return Marker(); });
  Add("shade", [] { return Shade(); });
}
