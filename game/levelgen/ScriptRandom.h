#pragma once
// The level scripts' random numbers: the same stream for a seed as the generator's first
// version drew (a Mersenne twister seeded from the seed's 32-bit words, 53-bit doubles), so the
// shipped levels keep their scenery where players have seen it.
#include <array>
#include <cstdint>

namespace vireon::levelgen {

class ScriptRandom {
 public:
  explicit ScriptRandom(std::uint64_t seed);
  /// A double in [0, 1) from 53 random bits.
  double Next();
  /// a + (b - a) * Next().
  double Uniform(double a, double b) { return a + (b - a) * Next(); }

 private:
  std::uint32_t NextWord();
  std::array<std::uint32_t, 624> mt_{};
  int index_ = 624;
};

}  // namespace vireon::levelgen
