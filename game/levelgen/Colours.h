#pragma once
// Colours as scripts write them ("#RRGGBB" or 3/4 numbers) and as players tell them apart
// (CIE76 differences in L*a*b*).
#include <array>
#include <string>

#include "game/levelgen/ScriptJson.h"

namespace vireon::levelgen {

using Rgba = std::array<double, 4>;

class Colours {
 public:
  /// "#RRGGBB" as 0..1 channels rounded to 4 decimals, alpha `alpha`.
  static Rgba FromHex(const std::string& hex, double alpha = 1.0);
  /// A script's colour: hex text, [r, g, b] or [r, g, b, a].
  static Rgba FromScript(const Json& c);
  /// The CIE76 difference of two "#RRGGBB" colours: about 2 is just noticeable, 20 plainly
  /// different.
  static double DeltaE(const std::string& a, const std::string& b);
  /// Each channel times f, kept in 0..1; alpha unchanged.
  static Rgba Shade(const Rgba& c, double f);
  static Json ToJson(const Rgba& c);
  /// A hex text of a script's colour value (colours compared by difference are hex).
  static std::string HexOf(const Json& c, const char* what);
};

}  // namespace vireon::levelgen
