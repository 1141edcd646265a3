#pragma once
// Pictures and animated pictures from bytes in memory (PNG, GIF, JPEG... whatever SDL_image
// reads, told apart by their contents, not by a file name), as RGBA8 pixels for UI sprites.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace eng {

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< rows top first
  int delayMs = 0;            ///< frames of an animated picture: how long this one shows
};

class PictureDecoder {
 public:
  /// Larger pictures are refused (memory of a hostile file).
  static constexpr int kMaxSide = 4096;
  /// The first (or only) picture; nullopt when the bytes are not a picture.
  static std::optional<DecodedPicture> Decode(std::string_view bytes);
  /// Every frame of an animated picture (a still picture gives one frame); empty on failure.
  /// At most `maxFrames` frames are kept.
  static std::vector<DecodedPicture> DecodeFrames(std::string_view bytes, int maxFrames = 240);
};

}  // namespace eng
