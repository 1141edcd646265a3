// Sprites of the end of a run: the result bar, the result buttons' glyphs and the revive ring.
#include <cmath>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

// Paints the result bar, the white button glyphs, the revive ring and a ribbon from layered
// signed-distance shapes, then registers them by name. Pieces meant to be stacked are separate
// pictures: a track and a fill for the bar, a track and a coloured ring for the timer. The two
// ring pictures share one canvas size, centre and radius, so they line up when drawn at the same
// place and scale. Holes and gaps in glyphs are cut with max, which leaves them unpainted.
Picture BarTrack() {
  const int W = 128, H = 48;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 22); }, Hex(0x10163A, 0.55f));
  pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H / 2.f, 18); }, Hex(0x000000, 0.18f), 3);
  return pic;
}

Picture BarFill() {
  const int W = 128, H = 40;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 2, 2, W - 2, H - 2, 18); },
           [&](P p) { return Mix(Hex(0xFFE27A), Hex(0xFF9A1F), p.y / H); });
  pic.Fill([&](P p) { return RoundRect(p, 12, 6, W - 12, 16, 6); }, Hex(0xFFFFFF, 0.35f), 2);
  return pic;
}

Picture Home() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Polygon(p, {{64, 14}, {114, 60}, {14, 60}}) - 4; }, Hex(0xFFFFFF));
  pic.Fill(
      [&](P p) {
        // Taking max with the negated door subtracts it from the walls. The door runs to 120, past
        // the walls' bottom at 112, so the opening reaches the ground, and it starts at 78, below
        // the roof.
        return std::max(RoundRect(p, 28, 52, 100, 112, 8), -RoundRect(p, 54, 78, 74, 120, 4));
      },
      Hex(0xFFFFFF));
  return pic;
}

Picture Retry() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill(
      [&](P p) {
        const float ring = std::abs(Circle(p, 64, 66, 38)) - 9;
        // Open at the top right, where the arrow head sits.
        const float a = std::atan2(p.y - 66, p.x - 64);
        // Angles are negative above the centre because y grows downward, so the opening runs from
        // about 20 degrees above the right to just past the top. There 1e3 wins the max and puts
        // the point outside; elsewhere -1e3 leaves the ring to decide.
        const float gap = (a < -0.35f && a > -1.6f) ? 1e3f : -1e3f;
        return std::max(ring, gap);
      },
      Hex(0xFFFFFF));
  // The base's midpoint, (70, 28), lies at the height of the ring's top, so the head continues the
  // stroke clockwise.
  pic.Fill([&](P p) { return Polygon(p, {{70, 6}, {106, 28}, {70, 50}}) - 2; }, Hex(0xFFFFFF));
  return pic;
}

Picture Next() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Polygon(p, {{24, 22}, {88, 64}, {24, 106}}) - 6; }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return RoundRect(p, 90, 22, 108, 106, 6); }, Hex(0xFFFFFF));
  return pic;
}

Picture Video() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 8, 30, 86, 98, 14); }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Polygon(p, {{82, 64}, {120, 36}, {120, 92}}) - 3; }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Polygon(p, {{36, 46}, {62, 64}, {36, 82}}) - 2; }, Hex(0x3A8CF0));
  return pic;
}

Picture TimerRing() {
  const int S = 256;
  Picture pic(S, S);
  pic.Fill([&](P p) { return std::abs(Circle(p, S / 2.f, S / 2.f, S / 2.f - 22)) - 16; },
           [&](P p) { return Mix(Hex(0x7CE05A), Hex(0x2FA64A), p.y / S); });
  return pic;
}

Picture RingTrack() {
  const int S = 256;
  Picture pic(S, S);
  // Two pixels wider on each side than the timer ring, 88 to 124 against 90 to 122, so a thin edge
  // of the track stays visible around it.
  pic.Fill([&](P p) { return std::abs(Circle(p, S / 2.f, S / 2.f, S / 2.f - 22)) - 18; },
           Hex(0x10163A, 0.5f));
  pic.Fill([&](P p) { return Circle(p, S / 2.f, S / 2.f, S / 2.f - 46); }, Hex(0xFFFFFF, 0.12f));
  return pic;
}

Picture Ribbon() {
  const int W = 256, H = 96;
  Picture pic(W, H);
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{0, 24}, {40, 24}, {40, 88}, {0, 88}, {16, 56}});
      },
      Hex(0xC25A0A));
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{W, 24}, {W - 40.f, 24}, {W - 40.f, 88}, {W, 88}, {W - 16.f, 56}});
      },
      Hex(0xC25A0A));
  // Painted after the tails to hide their inner ends from x = 24 to 40. The tails hang 8 pixels
  // lower, which makes them look folded behind.
  pic.Fill([&](P p) { return RoundRect(p, 24, 8, W - 24, 80, 12); },
           [&](P p) { return Mix(Hex(0xFFC24A), Hex(0xFF8A1F), p.y / H); });
  pic.Fill([&](P p) { return RoundRect(p, 36, 14, W - 36, 30, 6); }, Hex(0xFFFFFF, 0.25f), 2);
  return pic;
}

}  // namespace

VIREON_ART(RunEndArt) {
  Add("bar_track", [] { return BarTrack(); });
  Add("bar_fill", [] { return BarFill(); });
  Add("icon_home", [] { return Home(); });
  Add("icon_retry", [] { return Retry(); });
  Add("icon_next", [] { return Next(); });
  Add("icon_video", [] { return Video(); });
  Add("ring_timer", [] { return TimerRing(); });
  Add("ring_track", [] { return RingTrack(); });
  Add("ribbon", [] { return Ribbon(); });
}
