// Sprites of the pause: the two bars of the pause button.
#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

Picture PauseBars() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 30, 20, 56, 108, 8); }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return RoundRect(p, 72, 20, 98, 108, 8); }, Hex(0xFFFFFF));
  return pic;
}

}  // namespace

VIREON_ART(PauseArt) {
  Add("icon_pause", [] { return PauseBars(); });
}
