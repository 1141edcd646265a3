#include "engine/render/MipChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

// Sizes halve as GL's do, down to 1x1, whatever the sides.
TEST(MipChain, SizesHalveToOneByOne) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  };
  const Case cases[] = {
      {1, 1, {}},
      {4, 4, {{2, 2}, {1, 1}}},
      {384, 128, {{192, 64}, {96, 32}, {48, 16}, {24, 8}, {12, 4}, {6, 2}, {3, 1}, {1, 1}}},
      {5, 1, {{2, 1}, {1, 1}}},
      {1, 3, {{1, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> pixels(size_t(c.w) * size_t(c.h) * 4, 7);
    const std::vector<MipLevel> chain = BuildMipChain(c.w, c.h, pixels.data());
    ASSERT_EQ(chain.size(), c.sizes.size()) << c.w << "x" << c.h;
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].width, c.sizes[i].first) << c.w << "x" << c.h << " level " << i + 1;
      EXPECT_EQ(chain[i].height, c.sizes[i].second) << c.w << "x" << c.h << " level " << i + 1;
      ASSERT_EQ(chain[i].rgba.size(), size_t(chain[i].width) * size_t(chain[i].height) * 4);
      for (uint8_t v : chain[i].rgba) ASSERT_EQ(v, 7);  // a flat image stays flat
    }
  }
  EXPECT_TRUE(BuildMipChain(0, 4, nullptr).empty());
}

// Each texel averages what it covers, odd sides included (no texel of the image is dropped).
TEST(MipChain, TexelsAverageTheTexelsTheyCover) {
  // 4x2 red ramp: 0, 40, 80, 120 on both rows; green marks the bottom row.
  std::vector<uint8_t> even;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      even.insert(even.end(), {uint8_t(40 * x), uint8_t(y * 100), 0, 255});
  const std::vector<MipLevel> a = BuildMipChain(4, 2, even.data());
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(std::vector<uint8_t>(a[0].rgba.begin(), a[0].rgba.end()),
            (std::vector<uint8_t>{20, 50, 0, 255, 100, 50, 0, 255}));
  EXPECT_EQ(a[1].rgba, (std::vector<uint8_t>{60, 50, 0, 255}));
  // 3x1: one texel of the mean of all three; 5x1: two texels of three each.
  const std::vector<uint8_t> three{0, 0, 0, 0, 30, 0, 0, 0, 90, 0, 0, 0};
  EXPECT_EQ(BuildMipChain(3, 1, three.data())[0].rgba, (std::vector<uint8_t>{40, 0, 0, 0}));
  const std::vector<uint8_t> five{0, 0, 0, 0, 30, 0, 0, 0, 60, 0, 0, 0, 90, 0, 0, 0, 210, 0, 0, 0};
  EXPECT_EQ(BuildMipChain(5, 1, five.data())[0].rgba,
            (std::vector<uint8_t>{30, 0, 0, 0, 120, 0, 0, 0}));
}

}  // namespace
}  // namespace eng
