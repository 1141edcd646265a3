// Ad creatives and promotion pictures come from servers: any bytes go through the header check
// and the decoders. What decodes must stay within the limits the header was checked against;
// scripts/fuzz also caps single allocations, so a decoder that sizes a buffer from bytes the
// header walk never saw fails here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/PictureDecoder.h"

using eng::PictureDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto header = PictureDecoder::ReadHeader(bytes, error);
  const auto frames = PictureDecoder::DecodeFrames(bytes, 240, &error);
  if (!header && !frames.empty()) std::abort();
  uint64_t total = 0;
  for (const auto& f : frames) {
    if (f.width <= 0 || f.height <= 0 || f.width > PictureDecoder::kMaxSide ||
        f.height > PictureDecoder::kMaxSide)
      std::abort();
    if (f.rgba.size() != size_t(f.width) * size_t(f.height) * 4) std::abort();
    total += f.rgba.size();
  }
  if (total > PictureDecoder::kMaxDecodedBytes) std::abort();
  if (header && int(frames.size()) > header->frames) std::abort();
  return 0;
}
