/*
 * Decodes picture bytes in memory into tightly packed RGBA rows with SDL_image. Both entry points
 * wrap the bytes in a read-only stream and pass each surface through FromSurface, which checks the
 * size and converts the format. Pixels are copied out, so a result does not depend on the input
 * bytes afterwards.
 */
#include "engine/ui/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace eng {
namespace {

std::optional<DecodedPicture> FromSurface(SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0 || s->w > PictureDecoder::kMaxSide ||
      s->h > PictureDecoder::kMaxSide)
    return std::nullopt;
  // On a little-endian machine this packed format lies in memory as R, G, B, A bytes.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!rgba) return std::nullopt;
  DecodedPicture p;
  p.width = rgba->w;
  p.height = rgba->h;
  p.rgba.resize(size_t(rgba->w) * rgba->h * 4);
  // Copied row by row because a surface's pitch may be larger than width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&p.rgba[size_t(y) * rgba->w * 4],
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                size_t(rgba->w) * 4);
  SDL_FreeSurface(rgba);
  return p;
}

SDL_RWops* Reader(std::string_view bytes) {
  // The 64 MiB limit also keeps the size within the int that SDL takes.
  if (bytes.empty() || bytes.size() > (64u << 20)) return nullptr;
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

std::optional<DecodedPicture> PictureDecoder::Decode(std::string_view bytes) {
  SDL_RWops* rw = Reader(bytes);
  if (!rw) return std::nullopt;
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  auto p = FromSurface(s);
  SDL_FreeSurface(s);
  return p;
}

std::vector<DecodedPicture> PictureDecoder::DecodeFrames(std::string_view bytes, int maxFrames) {
  std::vector<DecodedPicture> frames;
  SDL_RWops* rw = Reader(bytes);
  if (!rw) return frames;
  IMG_Animation* anim = IMG_LoadAnimation_RW(rw, 1);
  if (!anim) {
    // The failed load has already closed its stream, so Decode opens a new one over the same
    // bytes.
    if (auto p = Decode(bytes)) frames.push_back(std::move(*p));
    return frames;
  }
  for (int i = 0; i < anim->count && i < maxFrames; ++i) {
    auto p = FromSurface(anim->frames[i]);
    // A frame that cannot be converted ends the list; the frames before it are kept.
    if (!p) break;
    p->delayMs = anim->delays ? anim->delays[i] : 100;
    if (p->delayMs <= 0) p->delayMs = 100;
    frames.push_back(std::move(*p));
  }
  IMG_FreeAnimation(anim);
  return frames;
}

}  // namespace eng
