#include "engine/ui/PictureDecoder.h"

#include "engine/ui/GifDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace eng {
namespace {

uint32_t Be32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}
int Be16(std::string_view b, size_t at) {
  return int(uint8_t(b[at])) << 8 | int(uint8_t(b[at + 1]));
}
int Le16(std::string_view b, size_t at) {
  return int(uint8_t(b[at])) | int(uint8_t(b[at + 1])) << 8;
}

bool Png(std::string_view b, PictureHeader& h) {
  static constexpr char kSig[] = "\x89PNG\r\n\x1a\n";
  if (b.size() < 24 || b.substr(0, 8) != std::string_view(kSig, 8) || b.substr(12, 4) != "IHDR")
    return false;
  h.format = "png";
  const uint32_t w = Be32(b, 16), h32 = Be32(b, 20);
  h.width = w > 1u << 30 ? 1 << 30 : int(w);
  h.height = h32 > 1u << 30 ? 1 << 30 : int(h32);
  return true;
}

// Skips GIF data sub-blocks from `at`; false when the file ends first.
bool SkipSubBlocks(std::string_view b, size_t& at) {
  while (at < b.size()) {
    const size_t n = uint8_t(b[at]);
    at += 1 + n;
    if (n == 0) return at <= b.size();
  }
  return false;
}

// A GIF is read strictly: SDL_image skips bytes between blocks and sizes frames from image
// blocks outside the screen in ways a header count cannot follow (a 2 KB file had it ask for
// 4 GB), so such files are refused.
bool Gif(std::string_view b, PictureHeader& h, std::string& error) {
  if (b.size() < 13 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a")) return false;
  h.format = "gif";
  h.width = Le16(b, 6);
  h.height = Le16(b, 8);
  const int screenW = h.width, screenH = h.height;
  size_t at = 13;
  if (uint8_t(b[10]) & 0x80) at += 3u << ((uint8_t(b[10]) & 7) + 1);
  // Every image block becomes a full frame of the logical screen once decoded.
  int frames = 0;
  while (at < b.size()) {
    const uint8_t kind = uint8_t(b[at]);
    if (kind == 0x3b) break;
    if (kind == 0x21) {
      at += 2;
      if (!SkipSubBlocks(b, at)) break;
    } else if (kind == 0x2c) {
      if (at + 10 > b.size()) break;
      ++frames;
      const int left = Le16(b, at + 1), top = Le16(b, at + 3);
      const int w = Le16(b, at + 5), hgt = Le16(b, at + 7);
      if (w == 0 || hgt == 0 || left + w > screenW || top + hgt > screenH) {
        error = "gif with an image block outside its screen";
        return true;
      }
      const uint8_t flags = uint8_t(b[at + 9]);
      at += 10;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      // The LZW code size is 2 to 8 bits; SDL_image trusts it with shifts and tables.
      if (at < b.size() && (uint8_t(b[at]) < 2 || uint8_t(b[at]) > 8)) {
        error = "gif with a bad LZW code size";
        return true;
      }
      at += 1;
      if (!SkipSubBlocks(b, at)) break;
    } else {
      error = "gif with bytes outside its blocks";
      return true;
    }
  }
  h.frames = std::max(1, frames);
  return true;
}

bool Jpeg(std::string_view b, PictureHeader& h) {
  if (b.size() < 4 || uint8_t(b[0]) != 0xff || uint8_t(b[1]) != 0xd8) return false;
  h.format = "jpeg";
  for (size_t at = 2; at + 4 <= b.size();) {
    if (uint8_t(b[at]) != 0xff) return false;
    const uint8_t m = uint8_t(b[at + 1]);
    if (m == 0xff) {
      ++at;
      continue;
    }
    if (m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
      at += 2;
      continue;
    }
    const int len = Be16(b, at + 2);
    const bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
    if (sof) {
      if (at + 9 > b.size()) return false;
      h.height = Be16(b, at + 5);
      h.width = Be16(b, at + 7);
      return true;
    }
    if (len < 2) return false;
    at += 2 + size_t(len);
  }
  return false;
}

// SDL_image loads its format libraries on first use; once, before workers race for it.
void InitFormats() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

void Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
}

std::optional<DecodedPicture> FromSurface(SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0 || s->w > PictureDecoder::kMaxSide ||
      s->h > PictureDecoder::kMaxSide)
    return std::nullopt;
  DecodedPicture p;
  p.width = s->w;
  p.height = s->h;
  p.rgba.resize(size_t(s->w) * s->h * 4);
  // Straight into our pixels: a converted surface in between would be one more full copy of
  // up to 64 MiB at the peak.
  if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                        SDL_PIXELFORMAT_ABGR8888, p.rgba.data(), s->w * 4) != 0) {
    // Paletted and other formats SDL_ConvertPixels does not take go through a surface.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) return std::nullopt;
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&p.rgba[size_t(y) * rgba->w * 4],
                  static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                  size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
  }
  return p;
}

SDL_RWops* Reader(std::string_view bytes) {
  // The 64 MiB limit also keeps the size within the int that SDL takes.
  if (bytes.empty() || bytes.size() > (64u << 20)) return nullptr;
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// The header checked against the limits, or nullopt with the reason.
std::optional<PictureHeader> Checked(std::string_view bytes, std::string* error) {
  std::string why;
  auto h = PictureDecoder::ReadHeader(bytes, why);
  if (!h) Fail(error, why);
  return h;
}

}  // namespace

void PictureDecoder::Prepare() {
  InitFormats();
}

std::optional<PictureHeader> PictureDecoder::ReadHeader(std::string_view bytes,
                                                        std::string& error) {
  PictureHeader h;
  error.clear();
  if (!Png(bytes, h) && !Gif(bytes, h, error) && !Jpeg(bytes, h)) {
    error = "not a PNG, GIF or JPEG picture";
    return std::nullopt;
  }
  if (!error.empty()) return std::nullopt;
  if (h.width <= 0 || h.height <= 0) {
    error = std::string(h.format) + " header without a size";
    return std::nullopt;
  }
  if (h.width > kMaxSide || h.height > kMaxSide) {
    error = std::string(h.format) + " of " + std::to_string(h.width) + "x" +
            std::to_string(h.height) + " is over " + std::to_string(kMaxSide) + "x" +
            std::to_string(kMaxSide);
    return std::nullopt;
  }
  if (h.decodedBytes() > kMaxDecodedBytes) {
    error = std::string(h.format) + " of " + std::to_string(h.frames) + " frame(s) would take " +
            std::to_string(h.decodedBytes() >> 20) + " MiB decoded (at most " +
            std::to_string(kMaxDecodedBytes >> 20) + ")";
    return std::nullopt;
  }
  return h;
}

std::optional<DecodedPicture> PictureDecoder::Decode(std::string_view bytes, std::string* error) {
  auto h = Checked(bytes, error);
  if (!h) return std::nullopt;
  // Only the first frame is decoded, so a still picture's limit is one frame's.
  if (std::string_view(h->format) == "gif") {
    std::string why;
    auto frames = GifDecoder::Decode(bytes, 1, kMaxDecodedBytes, why);
    if (frames.empty()) {
      Fail(error, why);
      return std::nullopt;
    }
    return std::move(frames.front());
  }
  SDL_RWops* rw = Reader(bytes);
  if (!rw) {
    Fail(error, "picture too large to read");
    return std::nullopt;
  }
  InitFormats();
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  auto p = FromSurface(s);
  SDL_FreeSurface(s);
  if (!p) Fail(error, std::string(h->format) + " that does not decode");
  return p;
}

std::vector<DecodedPicture> PictureDecoder::DecodeFrames(std::string_view bytes, int maxFrames,
                                                         std::string* error) {
  std::vector<DecodedPicture> frames;
  auto h = Checked(bytes, error);
  if (!h) return frames;
  // GIF is the one animated format taken; SDL_image never sees one (GifDecoder.h says why).
  if (std::string_view(h->format) == "gif") {
    std::string why;
    frames = GifDecoder::Decode(bytes, maxFrames, kMaxDecodedBytes, why);
    if (frames.empty()) Fail(error, why);
    return frames;
  }
  if (auto p = Decode(bytes, error)) frames.push_back(std::move(*p));
  return frames;
}

}  // namespace eng
