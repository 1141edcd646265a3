#pragma once
// GIF pictures through giflib, frame by frame into our own buffers. SDL_image's GIF reader can
// lose its place in the compressed data and then read an "image block" out of it (an 88-byte
// file had it ask for 4 GB); giflib follows the block structure the header walk checked, and
// every buffer here is sized from the checked screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/PictureDecoder.h"

namespace eng {

class GifDecoder {
 public:
  /// Frames composed onto the logical screen (`width` x `height`, already checked against the
  /// limits), at most `maxFrames` of them and at most `maxBytes` decoded in all. Empty with the
  /// reason in `error` when no frame decodes; frames decoded before a fault are kept.
  static std::vector<DecodedPicture> Decode(std::string_view bytes, int maxFrames,
                                            uint64_t maxBytes, std::string& error);
};

}  // namespace eng
