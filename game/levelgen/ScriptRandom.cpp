/*
 * A Mersenne twister whose output is fully decided by the seed. The constructor mixes the seed
 * into the state, NextWord hands out 32-bit words and renews the state whenever it is used up, and
 * Next joins two words into one double. Each draw moves the shared state on, so adding, dropping
 * or reordering draws changes every later number.
 */
#include "game/levelgen/ScriptRandom.h"

#include <vector>

namespace vireon::levelgen {

namespace {
constexpr int kN = 624;
constexpr int kM = 397;
}  // namespace

ScriptRandom::ScriptRandom(std::uint64_t seed) {
  std::vector<std::uint32_t> key;
  // Runs at least once, so seed 0 still gives one key word; a seed of 2^32 or more gives two.
  do {
    key.push_back(static_cast<std::uint32_t>(seed & 0xffffffffu));
    seed >>= 32;
  } while (seed);
  mt_[0] = 19650218u;
  for (int i = 1; i < kN; ++i)
    mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  int i = 1;
  std::size_t j = 0;
  for (std::size_t k = std::max<std::size_t>(kN, key.size()); k; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + key[j] +
             static_cast<std::uint32_t>(j);
    ++i;
    ++j;
    if (i >= kN) {
      mt_[0] = mt_[kN - 1];
      i = 1;
    }
    if (j >= key.size()) j = 0;
  }
  for (int k = kN - 1; k; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) -
             static_cast<std::uint32_t>(i);
    ++i;
    if (i >= kN) {
      mt_[0] = mt_[kN - 1];
      i = 1;
    }
  }
  mt_[0] = 0x80000000u;
  // Marks the state as used up, so the first draw renews it.
  index_ = kN;
}

std::uint32_t ScriptRandom::NextWord() {
  if (index_ >= kN) {
    // Renewed in place: later words read ones already renewed in this pass, so the order of k
    // matters.
    for (int k = 0; k < kN; ++k) {
      const std::uint32_t y = (mt_[k] & 0x80000000u) | (mt_[(k + 1) % kN] & 0x7fffffffu);
      mt_[k] = mt_[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    index_ = 0;
  }
  std::uint32_t y = mt_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double ScriptRandom::Next() {
  // 27 bits and 26 bits make the 53; `a` must be drawn first to keep the stream.
  const std::uint32_t a = NextWord() >> 5, b = NextWord() >> 6;
  return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

}  // namespace vireon::levelgen
