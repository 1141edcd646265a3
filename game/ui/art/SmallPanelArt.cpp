// Sprites of the small panels: rating stars, the sound and music switches, close, documents,
// the more-games tile, the no-network sign and the timing calibration.
#include <cmath>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

// Distance from p to the nearest point of the line from a to b. The clamp makes the ends round:
// from (0, 0) to (10, 0), the point (13, 4) has t cut from 1.3 to 1 and lies 5 away. Callers
// subtract half the stroke's width. The ends must differ, or the division is 0 / 0.
float Segment(P p, P a, P b) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
  return std::hypot(p.x - a.x - ex * t, p.y - a.y - ey * t);
}

// An arc of a circle around c between two angles (radians, 0 = right, counter-clockwise up).
float Arc(P p, P c, float r, float from, float to) {
  // The y difference is turned because rows run downwards. atan2 yields -pi to pi, so the range
  // from..to must not cross the leftward direction.
  const float a = std::atan2(c.y - p.y, p.x - c.x);
  if (a >= from && a <= to) return std::abs(std::hypot(p.x - c.x, p.y - c.y) - r);
  // Outside the angles the nearer end point counts, which gives the stroke round ends.
  const P e1{c.x + r * std::cos(from), c.y - r * std::sin(from)};
  const P e2{c.x + r * std::cos(to), c.y - r * std::sin(to)};
  return std::min(std::hypot(p.x - e1.x, p.y - e1.y), std::hypot(p.x - e2.x, p.y - e2.y));
}

// Ten corners in steps of 36 degrees, outer and inner in turn. The first points straight up:
// centre (64, 68) with outer radius 58 starts at (64, 10).
std::vector<P> StarPoints(float cx, float cy, float outer, float inner) {
  std::vector<P> v;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707963f + i * 3.14159265f / 5;
    const float r = i % 2 ? inner : outer;
    v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return v;
}

// Both states use the same outline, so one can replace the other without a shift. Later fills
// cover earlier ones.
Picture Star(bool full) {
  const int S = 128;
  Picture pic(S, S);
  const auto star = StarPoints(64, 68, 58, 25);
  if (full) {
    pic.Fill([&](P p) { return Polygon(p, StarPoints(64, 72, 58, 25)) - 3; }, Hex(0, 0.2f), 4);
    // Subtracting 4 from the distance grows the star by 4 pixels, and the fill after it leaves
    // that margin as a border.
    pic.Fill([&](P p) { return Polygon(p, star) - 4; }, Hex(0xB86E00));
    pic.Fill([&](P p) { return Polygon(p, star); },
             [&](P p) { return Mix(Hex(0xFFF3A0), Hex(0xFFB300), p.y / S); });
    pic.Fill(
        [&](P p) {
          return Polygon(p, {{64, 18}, {50, 52}, {30, 54}, {64, 60}});
        },
        Hex(0xFFFFFF, 0.45f), 2);
  } else {
    pic.Fill([&](P p) { return Polygon(p, star) - 4; }, Hex(0xFFFFFF, 0.85f));
    pic.Fill([&](P p) { return Polygon(p, star); },
             [&](P p) { return Mix(Hex(0xC5CAE0), Hex(0x9AA0BE), p.y / S); });
  }
  return pic;
}

// The shared part of both speaker states. The box and the horn overlap from x 36 to 44, so no seam
// shows between them.
void SpeakerBody(Picture& pic, Rgba c) {
  pic.Fill([&](P p) { return RoundRect(p, 14, 46, 44, 82, 5); }, c);
  pic.Fill([&](P p) { return Polygon(p, {{36, 48}, {72, 20}, {72, 108}, {36, 80}}) - 3; }, c);
}

Picture Speaker(bool on) {
  const int S = 128;
  Picture pic(S, S);
  const Rgba white = Hex(0xFFFFFF);
  SpeakerBody(pic, white);
  if (on) {
    // Two waves open to the right, about 46 degrees up and down from the middle, each 10 pixels
    // thick.
    for (float r : {22.f, 40.f})
      pic.Fill([&](P p) { return Arc(p, {74, 64}, r, -0.8f, 0.8f) - 5; }, white);
  } else {
    pic.Fill(
        [&](P p) {
          // The minimum of two distances is the union of the shapes, so the cross is painted in
          // one go.
          return std::min(Segment(p, {84, 46}, {116, 82}), Segment(p, {116, 46}, {84, 82})) - 6;
        },
        Hex(0xFF6B6B));
  }
  return pic;
}

// The stems overlap the heads and the slanted beam overlaps the stems, so the pieces read as one
// white shape.
Picture Note() {
  const int S = 128;
  Picture pic(S, S);
  const Rgba white = Hex(0xFFFFFF);
  pic.Fill([&](P p) { return Circle(p, 38, 96, 18); }, white);
  pic.Fill([&](P p) { return Circle(p, 92, 84, 18); }, white);
  pic.Fill([&](P p) { return RoundRect(p, 48, 22, 58, 96, 3); }, white);
  pic.Fill([&](P p) { return RoundRect(p, 102, 12, 112, 84, 3); }, white);
  pic.Fill([&](P p) { return Polygon(p, {{48, 22}, {112, 10}, {112, 34}, {48, 46}}); }, white);
  return pic;
}

// Just the stroke is painted and the rest stays empty. The dark stroke comes first and is 3 pixels
// wider on each side, which leaves it as an edge around the red.
Picture OffMark() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Segment(p, {18, 18}, {110, 110}) - 10; }, Hex(0x8E1B1B));
  pic.Fill([&](P p) { return Segment(p, {18, 18}, {110, 110}) - 7; }, Hex(0xFF5252));
  return pic;
}

Picture Close() {
  const int S = 96;
  Picture pic(S, S);
  pic.Fill([&](P p) { return Circle(p, 48, 51, 42); }, Hex(0, 0.25f), 4);
  pic.Fill([&](P p) { return Circle(p, 48, 48, 42); }, Hex(0xA52A2A));
  // The face is smaller and sits 3 pixels higher than the dark disc, so the rim is 1 pixel thick
  // at the top and 7 at the bottom, which makes the button look raised.
  pic.Fill([&](P p) { return Circle(p, 48, 45, 38); },
           [&](P p) { return Mix(Hex(0xFF8A80), Hex(0xE53935), p.y / S); });
  pic.Fill(
      [&](P p) {
        // The strokes cross at (48, 45), the centre of the face and not of the picture.
        return std::min(Segment(p, {32, 29}, {64, 61}), Segment(p, {64, 29}, {32, 61})) - 6;
      },
      Hex(0xFFFFFF));
  return pic;
}

Picture Document() {
  const int S = 128;
  Picture pic(S, S);
  // The top right corner is cut from (82, 8) to (106, 32). The fold below uses the same two
  // points, so they must change together.
  const std::vector<P> page{{24, 8}, {82, 8}, {106, 32}, {106, 120}, {24, 120}};
  pic.Fill([&](P p) { return Polygon(p, page) - 2; }, Hex(0x5C6BC0));
  pic.Fill([&](P p) { return Polygon(p, page); }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Polygon(p, {{82, 8}, {106, 32}, {82, 32}}); }, Hex(0xC5CAE9));
  // The last text line ends at 72 instead of 92. The exact comparison works because 104 is held
  // exactly in a float.
  for (float y : {50.f, 68.f, 86.f, 104.f})
    pic.Fill([&](P p) { return RoundRect(p, 38, y - 4, y == 104 ? 72 : 92, y + 4, 4); },
             Hex(0x7986CB));
  return pic;
}

Picture Games() {
  const int S = 128;
  Picture pic(S, S);
  // Taken row by row: the first two colours fill the top row, the last two the bottom one.
  const unsigned colors[] = {0xFFCA28, 0x42A5F5, 0x66BB6A, 0xEF5350};
  int i = 0;
  // Tiles of 50 pixels at 10 and 68 leave a gap of 8 and a margin of 10 on each side.
  for (float y : {10.f, 68.f})
    for (float x : {10.f, 68.f}) {
      const unsigned c = colors[i++];
      pic.Fill([&](P p) { return RoundRect(p, x, y, x + 50, y + 50, 14); }, Hex(c));
      pic.Fill([&](P p) { return RoundRect(p, x + 6, y + 4, x + 44, y + 20, 8); },
               Hex(0xFFFFFF, 0.3f));
    }
  return pic;
}

Picture NoNetwork() {
  const int S = 160;
  Picture pic(S, S);
  const Rgba c = Hex(0x3A8CF0);
  // The angles are about 43 to 137 degrees, even on both sides of straight up. The arcs share a
  // centre near the dot.
  for (float r : {30.f, 56.f, 82.f})
    pic.Fill([&](P p) { return Arc(p, {80, 128}, r, 0.75f, 2.39f) - 7; }, c);
  pic.Fill([&](P p) { return Circle(p, 80, 126, 11); }, c);
  // The wider white stroke goes under the red one and parts it from the blue arcs it crosses.
  pic.Fill([&](P p) { return Segment(p, {30, 22}, {130, 140}) - 12; }, Hex(0xFFFFFF));
  pic.Fill([&](P p) { return Segment(p, {30, 22}, {130, 140}) - 7; }, Hex(0xFF5252));
  return pic;
}

Picture Calibrate() {
  const int S = 128;
  Picture pic(S, S);
  const Rgba white = Hex(0xFFFFFF);
  // A metronome: the body, its arm and weight, and a beat mark.
  pic.Fill([&](P p) { return Polygon(p, {{44, 14}, {84, 14}, {108, 118}, {20, 118}}) - 2; }, white);
  pic.Fill(
      [&](P p) {
        return Polygon(p, {{50, 24}, {78, 24}, {96, 108}, {32, 108}});
      },
      Hex(0x3A8CF0));
  // The arm is painted before the weight, which has to cover it.
  pic.Fill([&](P p) { return Segment(p, {64, 100}, {92, 30}) - 4; }, white);
  pic.Fill([&](P p) { return RoundRect(p, 76, 52, 96, 64, 4); }, Hex(0xFFCA28));
  return pic;
}

Picture AppTile() {
  const int S = 128;
  Picture pic(S, S);
  pic.Fill([&](P p) { return RoundRect(p, 6, 10, 122, 124, 28); }, Hex(0, 0.22f), 5);
  pic.Fill([&](P p) { return RoundRect(p, 4, 4, 124, 120, 28); },
           [&](P p) { return Mix(Hex(0x8C7CFF), Hex(0x4A3FD0), p.y / S); });
  pic.Fill([&](P p) { return RoundRect(p, 16, 10, 112, 44, 16); }, Hex(0xFFFFFF, 0.2f), 2);
  pic.Fill(
      [&](P p) {
        // Subtracting 5 grows the triangle and rounds its corners.
        return Polygon(p, {{50, 38}, {90, 62}, {50, 86}}) - 5;
      },
      Hex(0xFFFFFF, 0.95f));
  return pic;
}

}  // namespace

// The names become the PNG file names and must be unique across the whole program: main stops
// before drawing if one is registered twice. The lambdas put the drawing off until main asks for
// it.
VIREON_ART(SmallPanelArt) {
  Add("star_full", [] { return Star(true); });
  Add("star_null", [] { return Star(false); });
  Add("icon_sound", [] { return Speaker(true); });
  Add("icon_sound_off", [] { return Speaker(false); });
  Add("icon_music", [] { return Note(); });
  Add("mark_off", [] { return OffMark(); });
  Add("btn_close", [] { return Close(); });
  Add("icon_document", [] { return Document(); });
  Add("icon_games", [] { return Games(); });
  Add("icon_nonet", [] { return NoNetwork(); });
  Add("icon_calibrate", [] { return Calibrate(); });
  Add("app_tile", [] { return AppTile(); });
}
