// Picture headers are read and checked before anything is decoded: a small file claiming a
// huge picture (or too many frames of a large one) is refused at once; real pictures decode.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "engine/ui/PictureDecoder.h"

namespace {

std::string Le16(int v) {
  return std::string{char(v & 0xff), char(v >> 8)};
}

// A GIF whose logical screen is w x h with `frames` 1x1 image blocks (at `left`), a stray byte
// after the first when asked.
std::string Gif(int w, int h, int frames, bool stray = false, int left = 0) {
  std::string g = "GIF89a" + Le16(w) + Le16(h) + std::string("\x80\0\0", 3);
  g += std::string("\0\0\0\xff\xff\xff", 6);  // two colours
  for (int i = 0; i < frames; ++i) {
    g += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // 100 ms
    g += '\x2c' + Le16(left) + Le16(0) + std::string("\x01\0\x01\0\0", 5);
    g += std::string("\x02\x02\x44\x01\0", 5);
    if (stray && i == 0) g += '\x07';
  }
  return g + "\x3b";
}

std::string PngHeader(uint32_t w, uint32_t h) {
  std::string p = "\x89PNG\r\n\x1a\n";
  p += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) p += char((v >> s) & 0xff);
  return p + std::string("\x08\x06\0\0\0", 5) + std::string(64, '\0');
}

std::string JpegHeader(int w, int h) {
  std::string j("\xff\xd8\xff\xe0\x00\x04\0\0\xff\xc0\x00\x11\x08", 13);
  j += {char(h >> 8), char(h & 0xff), char(w >> 8), char(w & 0xff)};
  return j + std::string(32, '\0');
}

std::string RealPng(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 60, 255));
  std::string out;
  const std::string file = testing::TempDir() + "/decoder-test.png";
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
  const Sint64 n = SDL_RWsize(in);
  out.resize(size_t(n));
  SDL_RWread(in, out.data(), 1, size_t(n));
  SDL_RWclose(in);
  return out;
}

}  // namespace

TEST(PictureDecoder, HeadersOverTheLimitsAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // empty: the header passes
  };
  const Case cases[] = {
      {"PNG of 16000 x 16000 in 800 bytes", PngHeader(16000, 16000), "over 4096x4096"},
      {"PNG of 4097 x 1", PngHeader(4097, 1), "over 4096x4096"},
      {"PNG of 4096 x 4096", PngHeader(4096, 4096), ""},
      {"GIF of 5000 x 1", Gif(5000, 1, 1), "over 4096x4096"},
      {"GIF of 17 frames of 1024 x 1024 (68 MiB)", Gif(1024, 1024, 17), "MiB decoded"},
      {"GIF of 16 frames of 1024 x 1024 (64 MiB)", Gif(1024, 1024, 16), ""},
      {"GIF with a stray byte between blocks", Gif(2, 2, 3, true), "outside its blocks"},
      {"GIF with an image block off its screen", Gif(2, 2, 1, false, 5), "outside its screen"},
      {"JPEG of 8000 x 100", JpegHeader(8000, 100), "over 4096x4096"},
      {"JPEG of 640 x 480", JpegHeader(640, 480), ""},
      {"HTML", "<html>moved</html>", "not a PNG, GIF or JPEG"},
      {"PNG signature alone", std::string("\x89PNG\r\n\x1a\n", 8), "not a PNG, GIF or JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto h = eng::PictureDecoder::ReadHeader(c.bytes, error);
    if (*c.error == '\0') {
      EXPECT_TRUE(h) << error;
      continue;
    }
    EXPECT_FALSE(h);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Decoding refuses with the same reason.
    std::string decodeError;
    EXPECT_TRUE(eng::PictureDecoder::DecodeFrames(c.bytes, 240, &decodeError).empty());
    EXPECT_EQ(decodeError, error);
  }
}

TEST(PictureDecoder, RealPicturesDecode) {
  const auto still = eng::PictureDecoder::Decode(RealPng(3, 2));
  ASSERT_TRUE(still);
  EXPECT_EQ(still->width, 3);
  EXPECT_EQ(still->height, 2);
  EXPECT_EQ(still->rgba[0], 200);
  const auto frames = eng::PictureDecoder::DecodeFrames(Gif(1, 1, 3));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].delayMs, 100);
}
