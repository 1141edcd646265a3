// Sprites of the energy system: the infinite-energy mark.
#include <cmath>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

Picture Infinite() {
  const int S = 128;
  Picture pic(S, S);
  auto loops = [](P p, float grow) {
    return std::min(std::abs(Circle(p, 40, 64, 24)), std::abs(Circle(p, 88, 64, 24))) - 8 - grow;
  };
  pic.Fill([&](P p) { return loops({p.x, p.y - 4}, 2); }, Hex(0x000000, 0.25f), 3);
  pic.Fill([&](P p) { return loops(p, 3); }, Hex(0xC25A0A));
  pic.Fill([&](P p) { return loops(p, 0); },
           [&](P p) { return Mix(Hex(0xFFE27A), Hex(0xFF9A1F), p.y / S); });
  return pic;
}

// The bar's counter pill: opaque, so it covers the counter of the panel under it.
Picture SolidPill() {
  const int W = 120, H = 64;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 30); },
           [&](P p) { return Mix(Hex(0x4A5480), Hex(0x343C66), p.y / H); });
  pic.Fill([&](P p) { return RoundRect(p, 12, 5, W - 12, 20, 8); }, Hex(0xFFFFFF, 0.10f), 2);
  return pic;
}

}  // namespace

VIREON_ART(EnergyArt) {
  Add("icon_infinite", [] { return Infinite(); });
  Add("pill_bar", [] { return SolidPill(); });
  Add("btn_white", [] { return Button(0xFFFFFF, 0xF3EEE4, 0xD9CCB2); });
}
