// Sprites carry the prefix "menu_" so they never collide with another room's art.
// Sprites of the boot screen and the main menu: the loading bar, the menu buttons' icons and
// the red dot.
#include <cmath>

#include "game/ui/art/ArtKit.h"

namespace uiart {
namespace {

// Used to shift the range of atan2 from -kPi..kPi to 0..2 * kPi.
constexpr float kPi = 3.14159265f;

Picture BarFill() {
  const int W = 256, H = 32;
  Picture pic(W, H);
  // The bar is 30 high inside its margin and the radius is 15, so both ends are half circles.
  pic.Fill([&](P p) { return RoundRect(p, 1, 1, W - 1, H - 1, 15); },
           [&](P p) { return Mix(Hex(0xFFE57F), Hex(0xFF9800), p.y / H); });
  pic.Fill([&](P p) { return RoundRect(p, 8, 4, W - 8, 12, 4); }, Hex(0xFFFFFF, 0.35f), 2);
  return pic;
}

Picture RedDot() {
  const int S = 48;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 24, 24, 22); }, Hex(0xFFFFFF));
  // Five pixels smaller in radius than the white disc, which leaves a white border.
  pic.Fill([&](P p) { return Circle(p, 24, 24, 17); },
           [&](P p) { return Mix(Hex(0xFF6E6E), Hex(0xD32F2F), p.y / S); });
  return pic;
}

// A wheel of six coloured slices with a hub.
Picture Wheel() {
  const int S = 128;
  Picture pic(S, S);
  const unsigned colors[6] = {0xFF5252, 0xFFD740, 0x69F0AE, 0x40C4FF, 0xB388FF, 0xFF80AB};
  pic.Fill([&](P p) { return Circle(p, 64, 64, 60); }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Circle(p, 64, 64, 52); },
           [&](P p) {
             // The angle starts at the left and grows clockwise on screen, because y points down.
             // Straight up gives a quarter turn, 0.25 * 6 = 1.5, so slice 1; straight down gives
             // 4.5, so slice 4.
             float a = std::atan2(p.y - 64, p.x - 64) + kPi;
             // A full turn would give 6, one past the end of colors; the remainder folds it back
             // to slice 0.
             int i = static_cast<int>(a / (2 * kPi) * 6) % 6;
             return Hex(colors[i]);
           });
  pic.Fill([&](P p) { return Circle(p, 64, 64, 14); }, Hex(0xFFFFFF));
  // The pointer is painted last: its tip at y = 22 reaches ten pixels into the slices, which begin
  // at 12.
  pic.Fill([&](P p) { return Polygon(p, {{54, 2}, {74, 2}, {64, 22}}); }, Hex(0xFFFFFF));
  return pic;
}

Picture Trophy() {
  const int S = 128;
  Picture pic(S, S);
  const Rgba gold = Hex(0xFFC107);
  // The handles are rings ten pixels thick, painted before the cup so that it covers their inner
  // parts.
  pic.Fill([&](P p) { return std::abs(Circle(p, 30, 44, 16)) - 5; }, gold);
  pic.Fill([&](P p) { return std::abs(Circle(p, 98, 44, 16)) - 5; }, gold);
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{30, 16}, {98, 16}, {88, 62}, {64, 78}, {40, 62}});
      },
      [&](P p) { return Mix(Hex(0xFFE082), Hex(0xFFA000), p.y / 80); });
  pic.Fill([&](P p) { return RoundRect(p, 56, 74, 72, 98, 3); }, gold);
  pic.Fill([&](P p) { return RoundRect(p, 36, 96, 92, 112, 5); }, Hex(0xFFA000));
  pic.Fill([&](P p) { return RoundRect(p, 42, 22, 52, 56, 4); }, Hex(0xFFFFFF, 0.4f));
  return pic;
}

Picture Gear() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        const float a = std::atan2(p.y - 64, p.x - 64);
        // cos(a * 8) makes eight teeth. Multiplying by 3 and clamping flattens the wave, so the
        // radius rests at 54 on a tooth and 34 in a gap, with short slopes between. Both ends of
        // the atan2 range give the same cosine, so no seam shows at the left.
        const float r = 44 + 10 * std::clamp(std::cos(a * 8) * 3.0f, -1.0f, 1.0f);
        return std::hypot(p.x - 64, p.y - 64) - r;
      },
      Hex(0xFFFFFF));
  // Fill cannot erase, so the middle is a blue disc and not a transparent hole.
  pic.Fill([&](P p) { return Circle(p, 64, 64, 18); }, Hex(0x5C6BC0));
  return pic;
}

// A film camera with a play mark: the rewarded video.
Picture Video() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 10, 34, 92, 96, 12); }, Hex(0xFFFFFF));
  pic.Fill(
      [&](P p) {
        // Starts at x = 88, four pixels inside the body, so the two white shapes join without a
        // gap.
        return Polygon(p, {{88, 56}, {120, 38}, {120, 92}, {88, 74}});
      },
      Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Polygon(p, {{40, 48}, {66, 65}, {40, 82}}); }, Hex(0xEF6C00));
  return pic;
}

// Two beamed notes: the My music button.
Picture Note() {
  const int S = 128;
  Picture pic(S, S);
  const Rgba white = Hex(0xFFFFFF);
  pic.Fill([&](P p) { return Circle(p, 34, 96, 16); }, white);
  pic.Fill([&](P p) { return Circle(p, 94, 84, 16); }, white);
  pic.Fill([&](P p) { return RoundRect(p, 42, 26, 52, 96, 2); }, white);
  pic.Fill([&](P p) { return RoundRect(p, 102, 14, 112, 84, 2); }, white);
  // The beam rises 12 pixels from left to right, the same as the heads and the stems, and covers
  // the tops of both stems. Moving one note means moving its end of the beam too.
  pic.Fill([&](P p) { return Polygon(p, {{42, 26}, {112, 14}, {112, 34}, {42, 46}}); }, white);
  return pic;
}

Picture Back() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        // Next holds the same arrow mirrored, with each x replaced by 128 - x, so a change of
        // shape here needs the same change there.
        return Polygon(p,
                       {{16, 64}, {64, 18}, {64, 46}, {112, 46}, {112, 82}, {64, 82}, {64, 110}});
      },
      Hex(0xFFFFFF));
  return pic;
}

Picture Next() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{112, 64}, {64, 18}, {64, 46}, {16, 46}, {16, 82}, {64, 82}, {64, 110}});
      },
      Hex(0xFFFFFF));
  return pic;
}

// A T-shirt: the skins.
Picture Shirt() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        // The points run once around the outline from the left shoulder and mirror each other
        // about x = 64, as 40 and 88 do. Out of order, the edges would cross and leave parts
        // unpainted.
        return Polygon(p, {{40, 16},
                           {54, 24},
                           {74, 24},
                           {88, 16},
                           {122, 40},
                           {108, 62},
                           {94, 54},
                           {94, 114},
                           {34, 114},
                           {34, 54},
                           {20, 62},
                           {6, 40}});
      },
      [&](P p) { return Mix(Hex(0xFFFFFF), Hex(0xFFE0B2), p.y / S); });
  return pic;
}

Picture Grid() {
  const int S = 128;
  Picture pic(S, S);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // Tiles start at 18 and 70 and are 40 wide, which leaves a gap of 12 between them and a
      // margin of 18 on every side.
      const float x = 18 + i * 52, y = 18 + j * 52;
      pic.Fill([&](P p) { return RoundRect(p, x, y, x + 40, y + 40, 10); }, Hex(0xFFFFFF));
    }
  return pic;
}

}  // namespace

// Only the names and functions are stored here; the painting waits until Run calls them. Each name
// becomes the PNG's file name and must be unique among all the art files, or Run stops before
// drawing.
VIREON_ART(MenuArt) {
  Add("menu_bar_fill", [] { return BarFill(); });
  Add("menu_red_dot", [] { return RedDot(); });
  Add("menu_wheel", [] { return Wheel(); });
  Add("menu_trophy", [] { return Trophy(); });
  Add("menu_gear", [] { return Gear(); });
  Add("menu_video", [] { return Video(); });
  Add("menu_back", [] { return Back(); });
  Add("menu_next", [] { return Next(); });
  Add("menu_shirt", [] { return Shirt(); });
  Add("menu_grid", [] { return Grid(); });
  Add("menu_note", [] { return Note(); });
}

}  // namespace uiart
