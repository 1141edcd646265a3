// The program's icon (window, desktop entry, software centres): the line turning on the track,
// a bright head at its front, on the night-blue tile of the menu.
#include <cmath>
#include <fstream>
#include <string>

#include "game/ui/art/DesktopArt.h"

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

float Segment(P p, P a, P b, float halfWidth) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
  return std::hypot(p.x - a.x - ex * t, p.y - a.y - ey * t) - halfWidth;
}

// Drawn in a 256-unit square, at any pixel size S.
Picture AppIcon(int S = 256) {
  const float k = 256.f / S;  // units per pixel
  Picture pic(S, S);
  // Every shape is written in units; `u` maps a pixel to units and back to pixel distances.
  auto u = [k](auto shape) { return [k, shape](P p) { return shape(P{p.x * k, p.y * k}) / k; }; };
  auto uc = [k](auto color) { return [k, color](P p) { return color(P{p.x * k, p.y * k}); }; };
  pic.Fill(u([](P p) { return RoundRect(p, 10, 14, 246, 252, 52); }), Hex(0, 0.3f), 6 / k);
  pic.Fill(u([](P p) { return RoundRect(p, 8, 8, 248, 244, 52); }),
           uc([](P p) { return Mix(Hex(0x3B3FC4), Hex(0x131752), p.y / 256); }));
  // The track: a zigzag of three legs, drawn as a soft glow and then the line itself.
  const P a{48, 214}, b{112, 150}, c{150, 188}, d{206, 132};
  auto track = [=](P p, float w) {
    return std::min({Segment(p, a, b, w), Segment(p, b, c, w), Segment(p, c, d, w)});
  };
  pic.Fill(u([&](P p) { return track(p, 18); }), Hex(0x7FE7FF, 0.25f), 8 / k);
  pic.Fill(u([&](P p) { return track(p, 9); }),
           uc([](P p) { return Mix(Hex(0x5ED8FF), Hex(0xFFFFFF), (214 - p.y) / 90); }));
  // The head: a square turned along the last leg, with a sheen.
  const float r = 22;
  const std::vector<P> head = {{d.x, d.y - r}, {d.x + r, d.y}, {d.x, d.y + r}, {d.x - r, d.y}};
  pic.Fill(u([&](P p) { return Polygon(p, head) - 2; }), Hex(0xFFFFFF));
  pic.Fill(u([&](P p) { return Circle(p, d.x - 6, d.y - 7, 7); }), Hex(0xFFF6B0, 0.9f), 3 / k);
  // Beats along the way.
  for (P n : {P{80, 60}, P{200, 56}, P{60, 110}})
    pic.Fill(u([&](P p) { return Circle(p, n.x, n.y, 6); }), Hex(0xFFFFFF, 0.55f), 2 / k);
  return pic;
}

// The same drawing as SVG, for the desktop's scalable icon.
constexpr const char* kScalableIcon = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="256" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#3B3FC4"/>
      <stop offset="1" stop-color="#131752"/>
    </linearGradient>
    <linearGradient id="line" x1="0" y1="214" x2="0" y2="124" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#5ED8FF"/>
      <stop offset="1" stop-color="#FFFFFF"/>
    </linearGradient>
    <filter id="soft" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur stdDeviation="3"/>
    </filter>
  </defs>
  <rect x="10" y="14" width="236" height="238" rx="52" fill="#000000" fill-opacity="0.3" filter="url(#soft)"/>
  <rect x="8" y="8" width="240" height="236" rx="52" fill="url(#tile)"/>
  <polyline points="48,214 112,150 150,188 206,132" fill="none" stroke="#7FE7FF" stroke-opacity="0.25"
            stroke-width="36" stroke-linecap="round" stroke-linejoin="round" filter="url(#soft)"/>
  <polyline points="48,214 112,150 150,188 206,132" fill="none" stroke="url(#line)"
            stroke-width="18" stroke-linecap="round" stroke-linejoin="round"/>
  <polygon points="206,108 230,132 206,156 182,132" fill="#FFFFFF"/>
  <circle cx="200" cy="125" r="7" fill="#FFF6B0" fill-opacity="0.9"/>
  <circle cx="80" cy="60" r="6" fill="#FFFFFF" fill-opacity="0.55"/>
  <circle cx="200" cy="56" r="6" fill="#FFFFFF" fill-opacity="0.55"/>
  <circle cx="60" cy="110" r="6" fill="#FFFFFF" fill-opacity="0.55"/>
</svg>
)svg";

}  // namespace

VIREON_ART(DesktopArt) {
  Add("app_icon", [] { return AppIcon(); });
}

namespace uiart {

bool WriteDesktopIcons(const std::filesystem::path& dir) {
  bool ok = true;
  std::error_code ec;
  for (int size : {48, 64, 128, 256, 512}) {
    const auto folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(folder, ec);
    ok &= AppIcon(size).Save(folder / "vireon.png");
  }
  const auto scalable = dir / "scalable" / "apps";
  std::filesystem::create_directories(scalable, ec);
  std::ofstream(scalable / "vireon.svg") << kScalableIcon;
  return ok && std::filesystem::file_size(scalable / "vireon.svg", ec) > 0;
}

}  // namespace uiart
