#pragma once
// Pictures and animated pictures from bytes in memory (PNG, GIF or JPEG, told apart by their
// contents, not by a file name), as RGBA8 pixels for UI sprites. The header is read and checked
// before anything is decoded, so a small file that claims a huge picture costs nothing. Any
// thread: loads decode on workers and hand the pixels to the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< rows top first
  int delayMs = 0;            ///< frames of an animated picture: how long this one shows
};

/// What a picture's header says, before decoding.
struct PictureHeader {
  const char* format = "";  ///< "png", "gif", "jpeg"
  int width = 0, height = 0;
  int frames = 1;  ///< GIF: image blocks counted through the file
  /// Bytes the decoded RGBA frames take.
  uint64_t decodedBytes() const {
    return uint64_t(width) * uint64_t(height) * 4u * uint64_t(frames);
  }
};

class PictureDecoder {
 public:
  /// Larger pictures are refused (memory of a hostile file).
  static constexpr int kMaxSide = 4096;
  /// Most bytes all decoded frames of one picture may take.
  static constexpr uint64_t kMaxDecodedBytes = uint64_t(64) << 20;
  /// Sets up SDL_image's format libraries. Call once on the main thread before decoding on
  /// workers (the first decode does it otherwise).
  static void Prepare();
  /// The header of a PNG, GIF or JPEG picture, checked against the limits; nullopt with the
  /// reason in `error` when it is none of these, is cut short or is too large.
  static std::optional<PictureHeader> ReadHeader(std::string_view bytes, std::string& error);
  /// The first (or only) picture; nullopt (with the reason in `error` when given) when the
  /// bytes are not a picture or its header is over the limits.
  static std::optional<DecodedPicture> Decode(std::string_view bytes, std::string* error = nullptr);
  /// Every frame of an animated picture (a still picture gives one frame); empty on failure.
  /// At most `maxFrames` frames are kept.
  static std::vector<DecodedPicture> DecodeFrames(std::string_view bytes, int maxFrames = 240,
                                                  std::string* error = nullptr);
};

}  // namespace eng
