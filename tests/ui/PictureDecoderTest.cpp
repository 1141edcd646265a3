// Picture headers are read and checked before anything is decoded: a small file claiming a
// huge picture (or too many frames of a large one) is refused at once; real pictures decode.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>

#include <string>
#include <vector>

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

// An 88-byte GIF that had SDL_image's reader ask for 4 GB: after the 1x1 image's one pixel that
// reader stops reading its data, takes the next sub-block's length byte (0x2c) for an image
// separator and sizes a 65535 x 65535 image from the bytes inside that sub-block. The block
// structure itself is sound, so the header walk passes it.
std::string CraftedGif() {
  std::string g = "GIF89a" + Le16(1) + Le16(1) + std::string("\x80\0\0", 3);
  g += std::string("\0\0\0\xff\xff\xff", 6);
  g += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
  g += '\x2c' + Le16(0) + Le16(0) + Le16(1) + Le16(1) + '\0';
  g += std::string("\x02\x02\x44\x01", 4);  // code size 2; one pixel, then the end code
  std::string hidden = Le16(0) + Le16(0) + Le16(0xffff) + Le16(0xffff) + '\0';
  hidden += std::string("\x02\x02\x44\x01\0", 5);
  hidden.resize(0x2c, '\x3b');
  return g + '\x2c' + hidden + std::string("\0\x3b", 2);
}

// Frames written by giflib's own encoder: each is (left, top, width, height, disposal,
// transparent index or -1, interlaced, pixels as palette indices, rows top first).
struct GifFrame {
  int left, top, w, h, disposal, transparent;
  bool interlaced;
  std::vector<uint8_t> pixels;
};
constexpr uint8_t kPalette[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};

std::string EncodeGif(int w, int h, const std::vector<GifFrame>& frames) {
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* f, const GifByteType* b, int n) {
        static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(b), size_t(n));
        return n;
      },
      &err);
  GifColorType colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = {kPalette[i][0], kPalette[i][1], kPalette[i][2]};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, 7, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlaced, nullptr);
    std::vector<int> rows;
    if (f.interlaced) {
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < f.h; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
          rows.push_back(y);
    } else {
      for (int y = 0; y < f.h; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      std::vector<GifPixelType> line(f.pixels.begin() + y * f.w, f.pixels.begin() + (y + 1) * f.w);
      EGifPutLine(gif, line.data(), f.w);
    }
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

// The colour at (x, y) of a decoded frame as a palette index; -1 when see-through.
int At(const eng::DecodedPicture& p, int x, int y) {
  const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
  if (px[3] == 0) return -1;
  for (int i = 0; i < 4; ++i)
    if (px[0] == kPalette[i][0] && px[1] == kPalette[i][1] && px[2] == kPalette[i][2]) return i;
  return -2;
}

}  // namespace

TEST(PictureDecoder, CraftedGifDecodesByItsBlocks) {
  const std::string gif = CraftedGif();
  std::string error;
  const auto h = eng::PictureDecoder::ReadHeader(gif, error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->frames, 1);
  // The hidden "image block" is data to the decoder too: one 1x1 frame, nothing more.
  const auto frames = eng::PictureDecoder::DecodeFrames(gif, 240, &error);
  ASSERT_EQ(frames.size(), 1u) << error;
  EXPECT_EQ(frames[0].width, 1);
  EXPECT_EQ(frames[0].height, 1);
  EXPECT_EQ(frames[0].rgba.size(), 4u);
  const auto still = eng::PictureDecoder::Decode(gif, &error);
  ASSERT_TRUE(still) << error;
  EXPECT_EQ(still->rgba.size(), 4u);
}

TEST(PictureDecoder, GifFramesComposeOnTheScreen) {
  const std::vector<uint8_t> red4(4, 1);
  // 1: red over the screen, left in place; 2: a column at x = 1, blue over a see-through
  // pixel, cleared afterwards (background); 3: green at (0,0), taken back afterwards
  // (previous); 4: blue at (0,1).
  const std::vector<GifFrame> frames = {
      {0, 0, 2, 2, DISPOSE_DO_NOT, -1, false, red4},
      {1, 0, 1, 2, DISPOSE_BACKGROUND, 0, false, {2, 0}},
      {0, 0, 1, 1, DISPOSE_PREVIOUS, -1, false, {3}},
      {0, 1, 1, 1, DISPOSE_DO_NOT, -1, false, {2}},
  };
  std::string error;
  const auto out = eng::PictureDecoder::DecodeFrames(EncodeGif(2, 2, frames), 240, &error);
  ASSERT_EQ(out.size(), 4u) << error;
  struct Want {
    int frame, x, y, colour;
  };
  const Want wants[] = {
      {0, 0, 0, 1},
      {0, 1, 1, 1},
      // blue drawn, the see-through index leaves red under it
      {1, 1, 0, 2},
      {1, 1, 1, 1},
      {1, 0, 0, 1},
      // the background disposal clears frame 2's column; green drawn at (0,0)
      {2, 1, 0, -1},
      {2, 1, 1, -1},
      {2, 0, 0, 3},
      {2, 0, 1, 1},
      // the green is taken back to red; blue at (0,1)
      {3, 0, 0, 1},
      {3, 0, 1, 2},
      {3, 1, 0, -1},
  };
  for (const Want& w : wants)
    EXPECT_EQ(At(out[size_t(w.frame)], w.x, w.y), w.colour)
        << "frame " << w.frame << " at " << w.x << "," << w.y;
  EXPECT_EQ(out[0].delayMs, 70);
}

TEST(PictureDecoder, InterlacedGifRowsLandInPlace) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < 11; ++y) rows.push_back(uint8_t(1 + y % 3));
  const std::string gif = EncodeGif(1, 11, {{0, 0, 1, 11, DISPOSE_DO_NOT, -1, true, rows}});
  const auto out = eng::PictureDecoder::Decode(gif);
  ASSERT_TRUE(out);
  for (int y = 0; y < 11; ++y) EXPECT_EQ(At(*out, 0, y), 1 + y % 3) << "row " << y;
}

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
