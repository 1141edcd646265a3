// The settings panel's steady-line switch: a lane with the line down its middle and an arrow
// on each side pushing toward it.
#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

Picture SteadyLine() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 34, 8, 94, 120, 12); }, Hex(0xFFFFFF, 0.35f));
  pic.Fill([&](P p) { return RoundRect(p, 54, 16, 74, 112, 7); }, Hex(0xFFB031));
  pic.Fill([&](P p) { return RoundRect(p, 57, 18, 71, 40, 5); }, Hex(0xFFE0A0, 0.8f));
  pic.Fill([&](P p) { return Polygon(p, {{6, 46}, {30, 64}, {6, 82}}); }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Polygon(p, {{122, 46}, {98, 64}, {122, 82}}); }, Hex(0xFFFFFF));
  return pic;
}

}  // namespace

VIREON_ART(CentringArt) {
  Add("icon_centring", [] { return SteadyLine(); });
}
