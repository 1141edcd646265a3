/*
 * Reads script colours into RGBA and measures how different two hex colours look. Hex text goes
 * through StripHash and HexByte, which refuse short text and digits that are not hex; number lists
 * are taken as they stand. DeltaE converts both colours to Lab and returns the straight-line
 * distance between them.
 */
#include "game/levelgen/Colours.h"

#include <algorithm>
#include <cmath>

namespace vireon::levelgen {

namespace {

// Value of the two digits at `at`: "FFB031" at 2 reads B0, 11 * 16 + 0 = 176.
int HexByte(const std::string& h, std::size_t at) {
  if (h.size() < at + 2) throw ScriptError("'#" + h + "' is not a colour (#RRGGBB)");
  int v = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const char c = h[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      throw ScriptError("'#" + h + "' is not a colour (#RRGGBB)");
    v = v * 16 + d;
  }
  return v;
}

std::string StripHash(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == '#') ++i;
  return s.substr(i);
}

std::array<double, 3> Lab(const std::string& text) {
  const std::string h = StripHash(text);
  double rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = HexByte(h, std::size_t(i) * 2) / 255.0;
  double lin[3];
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i];
    // Undoes the sRGB gamma, since the matrix below needs linear light.
    lin[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  const double r = lin[0], g = lin[1], b = lin[2];
  // Dividing by the D65 white point brings white to x = y = z = 1, so it has almost no a or b.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  // The straight piece near zero avoids the cube root's steep start; black gives 16 / 116, hence L
  // = 0.
  const auto f = [](double t) {
    return t > 0.008856 ? std::pow(t, 1.0 / 3) : 7.787 * t + 16.0 / 116;
  };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

Rgba Colours::FromHex(const std::string& hex, double alpha) {
  const std::string h = StripHash(hex);
  Rgba c{};
  // Byte B0 becomes 176 / 255 = 0.6902.
  for (int i = 0; i < 3; ++i) c[i] = Round(HexByte(h, std::size_t(i) * 2) / 255.0, 4);
  c[3] = alpha;
  return c;
}

Rgba Colours::FromScript(const Json& c) {
  if (c.is_string()) return FromHex(c.get<std::string>());
  if (!c.is_array() || (c.size() != 3 && c.size() != 4))
    throw ScriptError("colour " + c.dump() + " is neither #RRGGBB nor 3 or 4 numbers");
  // Three numbers leave alpha at 1. The channels are not clamped here.
  Rgba out{0, 0, 0, 1.0};
  for (std::size_t i = 0; i < c.size(); ++i) out[i] = AsNumber(c[i], "colour");
  return out;
}

double Colours::DeltaE(const std::string& a, const std::string& b) {
  const auto la = Lab(a), lb = Lab(b);
  return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

Rgba Colours::Shade(const Rgba& c, double f) {
  // A factor above 1 saturates: 0.9 * 1.2 gives 1, not 1.08.
  return {std::min(1.0, std::max(0.0, c[0] * f)), std::min(1.0, std::max(0.0, c[1] * f)),
          std::min(1.0, std::max(0.0, c[2] * f)), c[3]};
}

Json Colours::ToJson(const Rgba& c) {
  return Json::array({c[0], c[1], c[2], c[3]});
}

// Numbers are refused even though FromScript takes them, because DeltaE parses hex text.
std::string Colours::HexOf(const Json& c, const char* what) {
  if (!c.is_string())
    throw ScriptError(std::string("the ") + what + " colour must be written #RRGGBB, not " +
                      c.dump());
  return c.get<std::string>();
}

}  // namespace vireon::levelgen
