#pragma once
// The level's tile picture: a bevelled 64 x 64 tile (bright top face, a soft darker rim, a
// faint stone grain) as PNG bytes; the scene multiplies it by each tile's colour.
#include <vector>

namespace vireon::levelgen {

class TilePicture {
 public:
  static std::vector<unsigned char> Png(int size = 64);
};

}  // namespace vireon::levelgen
