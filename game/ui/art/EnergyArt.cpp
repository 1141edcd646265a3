// Sprites of the energy system: the infinite-energy mark.
#include <cmath>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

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
  Add("pill_bar", [] { return SolidPill(); });
}
