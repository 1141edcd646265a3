/*
 * Builds each mip level by averaging the level just finished, so only the first pass reads the
 * full image. Span picks the block of source texels behind each output texel.
 */
#include "engine/render/MipChain.h"

#include <algorithm>

namespace eng {
namespace {

// Source texels [first, last] that destination texel `d` of `dst` covers in `src`.
void Span(int d, int src, int dst, int& first, int& last) {
  if (dst == src) {  // a side of 1 stays 1
    first = last = d;
    return;
  }
  // Floor for the start, ceiling for the end. Halving 5 to 2 gives texels 0..2 and 2..4, so the
  // middle one counts in both.
  first = d * src / dst;
  last = std::min(src - 1, ((d + 1) * src + dst - 1) / dst - 1);
}

}  // namespace

std::vector<MipLevel> BuildMipChain(int width, int height, const uint8_t* rgba) {
  std::vector<MipLevel> chain;
  if (width <= 0 || height <= 0 || !rgba) return chain;
  const uint8_t* src = rgba;
  int sw = width, sh = height;
  while (sw > 1 || sh > 1) {
    MipLevel level;
    level.width = std::max(1, sw / 2);
    level.height = std::max(1, sh / 2);
    level.rgba.resize(size_t(level.width) * size_t(level.height) * 4);
    for (int y = 0; y < level.height; ++y) {
      int y0 = 0, y1 = 0;
      Span(y, sh, level.height, y0, y1);
      for (int x = 0; x < level.width; ++x) {
        int x0 = 0, x1 = 0;
        Span(x, sw, level.width, x0, x1);
        unsigned sum[4] = {0, 0, 0, 0};
        for (int sy = y0; sy <= y1; ++sy)
          for (int sx = x0; sx <= x1; ++sx) {
            const uint8_t* p = src + (size_t(sy) * size_t(sw) + size_t(sx)) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
          }
        const unsigned n = unsigned((y1 - y0 + 1) * (x1 - x0 + 1));
        uint8_t* out = &level.rgba[(size_t(y) * size_t(level.width) + size_t(x)) * 4];
        // Adding half of n rounds to nearest: a sum of 10 over 4 texels gives 3, where plain
        // division gives 2.
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((sum[c] + n / 2) / n);
      }
    }
    chain.push_back(std::move(level));
    // Taken after the push, because the pixels now belong to the stored level.
    src = chain.back().rgba.data();
    sw = chain.back().width;
    sh = chain.back().height;
  }
  return chain;
}

}  // namespace eng
