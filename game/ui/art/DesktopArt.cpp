// The program's icon (window, desktop entry, software centres): the line turning on the track,
// a bright head at its front, on the night-blue tile of the menu.
#include <cmath>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

float Segment(P p, P a, P b, float halfWidth) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
  return std::hypot(p.x - a.x - ex * t, p.y - a.y - ey * t) - halfWidth;
}

Picture AppIcon() {
  const int S = 256;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 10, 14, S - 10, S - 4, 52); }, Hex(0, 0.3f), 6);
  pic.Fill([&](P p) { return RoundRect(p, 8, 8, S - 8, S - 12, 52); },
           [&](P p) { return Mix(Hex(0x3B3FC4), Hex(0x131752), p.y / S); });
  // The track: a zigzag of three legs, drawn as a soft glow and then the line itself.
  const P a{48, 214}, b{112, 150}, c{150, 188}, d{206, 132};
  auto track = [&](P p, float w) {
    return std::min({Segment(p, a, b, w), Segment(p, b, c, w), Segment(p, c, d, w)});
  };
  pic.Fill([&](P p) { return track(p, 18); }, Hex(0x7FE7FF, 0.25f), 8);
  pic.Fill([&](P p) { return track(p, 9); },
           [&](P p) { return Mix(Hex(0x5ED8FF), Hex(0xFFFFFF), (214 - p.y) / 90); });
  // The head: a square turned along the last leg, with a sheen.
  const float r = 22;
  const std::vector<P> head = {{d.x, d.y - r}, {d.x + r, d.y}, {d.x, d.y + r}, {d.x - r, d.y}};
  pic.Fill([&](P p) { return Polygon(p, head) - 2; }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Circle(p, d.x - 6, d.y - 7, 7); }, Hex(0xFFF6B0, 0.9f), 3);
  // Beats along the way.
  for (P n : {P{80, 60}, P{200, 56}, P{60, 110}})
    pic.Fill([&](P p) { return Circle(p, n.x, n.y, 6); }, Hex(0xFFFFFF, 0.55f), 2);
  return pic;
}

}  // namespace

VIREON_ART(DesktopArt) {
  Add("app_icon", [] { return AppIcon(); });
}
