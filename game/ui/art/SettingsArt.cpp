// The settings panel's comfort and controls icons: a softened flash, a camera held still, and
// a key cap.
#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

// A lightning bolt behind a half-transparent veil: the flash, dimmed.
Picture SoftFlash() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{74, 6}, {28, 72}, {60, 72}, {48, 122}, {100, 52}, {66, 52}, {84, 6}});
      },
      Hex(0xFFE14A));
  pic.Fill([&](P p) { return RoundRect(p, 10, 60, 118, 120, 14); }, Hex(0xFFFFFF, 0.45f));
  return pic;
}

// A camera body and lens, with a level line under it: the view held calm.
Picture CalmCamera() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 12, 34, 104, 96, 12); }, Hex(0xFFFFFF));
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{104, 52}, {124, 40}, {124, 90}, {104, 78}});
      },
      Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Circle(p, 48, 65, 18); }, Hex(0x3C6FB5));
  pic.Fill([&](P p) { return Circle(p, 48, 65, 8); }, Hex(0xBFD8F5));
  pic.Fill([&](P p) { return RoundRect(p, 8, 108, 120, 116, 4); }, Hex(0xFFFFFF, 0.8f));
  return pic;
}

// A key cap seen from above, with a smaller one beside it.
Picture KeyCaps() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 6, 30, 82, 106, 14); }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return RoundRect(p, 18, 38, 70, 86, 9); }, Hex(0xDCE8F8));
  pic.Fill([&](P p) { return RoundRect(p, 90, 58, 122, 106, 9); }, Hex(0xFFFFFF, 0.8f));
  pic.Fill([&](P p) { return RoundRect(p, 30, 56, 58, 64, 3); }, Hex(0x3C6FB5));
  return pic;
}

}  // namespace

VIREON_ART(SettingsArt) {
  Add("icon_flash", [] { return SoftFlash(); });
  Add("icon_motion", [] { return CalmCamera(); });
  Add("icon_keys", [] { return KeyCaps(); });
}
