#pragma once
// The smaller levels of a texture, made on the CPU. The software rasteriser's own mipmap
// generation compiles its blit shaders on first use (a quarter second in one frame), and each
// texture's chain is a few box filters.
#include <cstdint>
#include <vector>

namespace eng {

struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// Levels 1.. of an RGBA8 image down to 1x1, each side halved (rounded down, at least 1), as GL
/// sizes them. Each texel is the mean of the texels of the level above it covers: 2x2 for even
/// sides, 3 wide where an odd side is halved. Empty for a 1x1 image or bad sizes.
std::vector<MipLevel> BuildMipChain(int width, int height, const uint8_t* rgba);

}  // namespace eng
