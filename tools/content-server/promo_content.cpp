// Draws the promotion host's content and the house ad: three promoted apps of our own (icon,
// animated icon, banner) with the list "V2/GameAndroid.xml", the desktop ad networks' manifest
// and creatives under "ads/", and the house video (an animated picture) with its end picture.
//
//   vireon-promo-content SERVER_PROMOTION_DIR CONTENT_DIR
//
// Pictures are PNG (SDL2_image); animated pictures are GIF, written by the small encoder
// below (LZW, one fixed palette).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/io/FontFinder.h"

namespace fs = std::filesystem;

namespace {

// The interface font, found as the game finds it.
const char* Font() {
  // The static keeps the string alive for the whole run, so the returned pointer stays valid, and
  // the font search happens on the first call only.
  static const std::string file = eng::FontFinder::Find("WenQuanYi Micro Hei");
  return file.c_str();
}

// Channels are straight alpha in 0 to 1: r, g and b are not scaled by a. Leaving out a gives an
// opaque colour.
struct Color {
  float r, g, b, a = 1;
};
// Reads v as 0xRRGGBB and gives an opaque colour: 0xFFD35C becomes 255/255, 211/255, 92/255.
Color Hex(unsigned v) {
  return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
}
// Blends all four channels in a straight line, t = 0 giving x and t = 1 giving y. Nothing clamps
// t, so a value outside that range overshoots both colours.
Color Mix(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

// A straight-alpha RGBA canvas with anti-aliased shapes.
class Canvas {
 public:
  // Rows lie one after another from the top, so pixel (x, y) is at y * w + x. The cast comes
  // before the product so that it is computed as size_t.
  Canvas(int w, int h, Color bg) : w_(w), h_(h), px_(size_t(w) * h, bg) {}
  int w() const { return w_; }
  int h() const { return h_; }

  // Paints where sdf(x, y) < 0, with a one-pixel soft edge.
  void Fill(const std::function<float(float, float)>& sdf,
            const std::function<Color(float, float)>& color) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Shapes are sampled at pixel centres, so the pixel in column 0 is tested at x = 0.5.
        const float fx = x + 0.5f, fy = y + 0.5f;
        const float d = sdf(fx, fy);
        // Pixels clearly outside are skipped before color is called, which keeps small shapes on a
        // large canvas cheap.
        if (d >= 1) continue;
        // Cover is 1 at half a pixel inside the edge, 0.5 on it and 0 at half a pixel outside.
        // This holds when sdf measures in pixels; a function that grows faster gives a narrower
        // edge.
        const float cover = std::clamp(0.5f - d, 0.f, 1.f);
        Color c = color(fx, fy);
        c.a *= cover;
        Over(px_[size_t(y) * w_ + x], c);
      }
  }
  void Fill(const std::function<float(float, float)>& sdf, Color c) {
    Fill(sdf, [c](float, float) { return c; });
  }
  // Overwrites every pixel, alpha included, instead of blending, so it must come before any shape
  // or text. The divisor h - 1 makes the last row exactly bottom, and needs a height of at least
  // 2.
  void Gradient(Color top, Color bottom) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        px_[size_t(y) * w_ + x] = Mix(top, bottom, float(y) / float(h_ - 1));
  }
  // Draws one line of text centred on (cx, cy). SDL_ttf is started by the first call and stays up
  // until Run shuts it down; the font is opened and closed in each call. When the font can't be
  // opened, the picture simply goes without the words.
  void Text(const std::string& text, int size, float cx, float cy, Color c, bool bold = true) {
    if (!TTF_WasInit() && TTF_Init() != 0) return;
    TTF_Font* font = TTF_OpenFont(Font(), size);
    if (!font) {
      std::fprintf(stderr, "vireon-promo-content: no font at %s\n", Font());
      return;
    }
    if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    // The text is rendered fully opaque; the alpha of c is applied later, when each glyph pixel is
    // blended, so it counts once.
    const SDL_Color sc{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
    if (SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), sc)) {
      // Converting to one known layout lets the loop read four bytes per pixel as r, g, b, a on a
      // little-endian machine, whatever format the renderer chose.
      if (SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0)) {
        const int ox = int(cx - s->w / 2.0f), oy = int(cy - s->h / 2.0f);
        for (int y = 0; y < s->h; ++y)
          for (int x = 0; x < s->w; ++x) {
            const int tx = ox + x, ty = oy + y;
            // Text wider or taller than the canvas is cut off at the edges, as Over's target is
            // indexed without a check.
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            const uint8_t* p =
                static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + x * 4;
            Over(px_[size_t(ty) * w_ + tx],
                 {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f * c.a});
          }
        SDL_FreeSurface(s);
      }
      SDL_FreeSurface(raw);
    }
    TTF_CloseFont(font);
  }
  // Copies the canvas into a temporary surface, rounding each channel to a byte. Alpha is saved
  // too, so corners that were not painted stay see-through. Returns false when the surface can't
  // be made or the PNG can't be written.
  bool SavePng(const fs::path& file) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Color& c = px_[size_t(y) * w_ + x];
        // Rows are found through pitch, since SDL may pad a row beyond w * 4 bytes.
        uint8_t* o = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch + x * 4;
        o[0] = Byte(c.r), o[1] = Byte(c.g), o[2] = Byte(c.b), o[3] = Byte(c.a);
      }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
  }
  // No bounds check: callers stay within w and h.
  const Color& at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  // Clamps first, then rounds to nearest, so 0.5 gives 128 and anything above 1 gives 255.
  static uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

 private:
  // Lays s over d in straight alpha. Dividing by the resulting alpha keeps colours at full
  // strength: white at alpha 0.5 over an empty pixel gives white at 0.5, not grey.
  static void Over(Color& d, Color s) {
    const float a = s.a + d.a * (1 - s.a);
    // Both pixels are fully transparent here; leaving d alone avoids a division by zero.
    if (a <= 0) return;
    d.r = (s.r * s.a + d.r * d.a * (1 - s.a)) / a;
    d.g = (s.g * s.a + d.g * d.a * (1 - s.a)) / a;
    d.b = (s.b * s.a + d.b * d.a * (1 - s.a)) / a;
    d.a = a;
  }
  int w_, h_;
  std::vector<Color> px_;
};

// Signed distance to a rounded box: the point is clamped to the box shrunk by r, and the distance
// to that spot, less r, is negative inside. The box must be at least 2r wide and high, or the
// clamp bounds would cross.
float RoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return std::hypot(x - cx, y - cy) - r;
}
// Signed distance to a circle: negative inside, 0 on the rim, in the same units as the
// coordinates.
float Circle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}

// GIF89a with a fixed palette: 6x6x6 colour cube plus 40 greys, the last grey (white again)
// standing for transparent; each frame replaces the last. Colours are ordered-dithered (8x8
// Bayer) onto the palette: a plain nearest colour turns gradients into flat slabs with seams.
class GifWriter {
 public:
  // Writes everything that precedes the first frame. The order of palette_ is tied to Dithered:
  // the cube fills indices 0 to 215 as (r * 6 + g) * 6 + b, and the greys fill 216 to 255.
  // Changing one side alone would shift the colours.
  GifWriter(int w, int h) : w_(w), h_(h) {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          palette_.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
    for (int i = 0; i < 40; ++i) {
      const uint8_t v = uint8_t(std::lround(i * 255.0 / 39));
      palette_.push_back({v, v, v});
    }
    out_ = {'G', 'I', 'F', '8', '9', 'a'};
    // The GIF header stores sizes as 16-bit numbers, so neither side may exceed 65535.
    Word(w), Word(h);
    out_.push_back(0xF7);  // global table of 256 entries
    out_.push_back(0), out_.push_back(0);
    for (const auto& c : palette_) out_.insert(out_.end(), {c[0], c[1], c[2]});
    // Loop forever.
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S', 'C', 'A', 'P',
                            'E',  '2',  '.',  '0', 0x03, 0x01, 0,   0,   0};
    out_.insert(out_.end(), std::begin(loop), std::end(loop));
  }
  // Appends one frame; the canvas must be w by h, as its pixels are read unchecked. Calls go
  // between the constructor and Save, in playing order.
  void Frame(const Canvas& c, int delayMs) {
    // GIF counts delays in hundredths of a second and the division drops the rest: 125 ms is
    // stored as 12, which plays as 120 ms.
    const int cs = delayMs / 10;
    // Disposal "restore to background" and transparent index 255, so rounded icons keep their
    // corners see-through.
    const uint8_t gce[] = {0x21,         0xF9, 0x04, 0x09, uint8_t(cs & 255), uint8_t(cs >> 8),
                           kTransparent, 0};
    out_.insert(out_.end(), std::begin(gce), std::end(gce));
    out_.push_back(0x2C);
    // Each frame covers the whole picture from the top left corner, using the global palette
    // because the flags byte after it is 0.
    Word(0), Word(0), Word(w_), Word(h_);
    out_.push_back(0);
    std::vector<uint8_t> idx(size_t(w_) * h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) idx[size_t(y) * w_ + x] = Dithered(c.at(x, y), x, y);
    Lzw(idx);
  }
  // Appends the closing byte to the buffer and writes it all out, so call it once, after the last
  // frame.
  bool Save(const fs::path& file) {
    out_.push_back(0x3B);
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out_.data()), std::streamsize(out_.size()));
    return bool(f);
  }

 private:
  // Low byte first, as GIF stores its numbers.
  void Word(int v) { out_.push_back(uint8_t(v & 255)), out_.push_back(uint8_t(v >> 8)); }
  static constexpr uint8_t kTransparent = 255;
  uint8_t Dithered(const Color& c, int x, int y) const {
    static constexpr uint8_t kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // The threshold depends on the pixel's position alone, so a still area gets the same dots in
    // every frame and does not flicker.
    const double t = (kBayer[y & 7][x & 7] + 0.5) / 64.0 - 0.5;  // -0.5 .. 0.5 of a step
    // GIF has no partial transparency: alpha under one half becomes a hole, the rest is drawn
    // solid. Soft edges therefore turn hard in the animated pictures.
    if (c.a < 0.5f) return kTransparent;
    const int r = Canvas::Byte(c.r), g = Canvas::Byte(c.g), b = Canvas::Byte(c.b);
    // Finds the palette step for a channel, moved up or down by less than half a step. For v = 128
    // in steps of 51, v / step is 2.51, so the pixel becomes 2 or 3 depending on t, and neighbours
    // average out near the true value.
    auto level = [t](int v, double step, int top) {
      return std::clamp(int(std::lround(v / step + t)), 0, top);
    };
    // Near-greys use the finer grey ramp; everything else the cube.
    if (std::max({r, g, b}) - std::min({r, g, b}) < 10)
      return uint8_t(216 + level((r + g + b) / 3, 255.0 / 39, 38));
    // The cube index in palette order: levels 1, 2 and 5 give (1 * 6 + 2) * 6 + 5 = 53.
    return uint8_t((level(r, 51, 5) * 6 + level(g, 51, 5)) * 6 + level(b, 51, 5));
  }
  // Variable-width LZW of 8-bit indices, packed into sub-blocks.
  void Lzw(const std::vector<uint8_t>& idx) {
    // Codes 0 to 255 are the indices themselves, 256 resets the table and 257 ends the data, so
    // learned strings start at 258 and the first codes are 9 bits wide.
    const int minCode = 8, clear = 256, end = 257;
    out_.push_back(uint8_t(minCode));
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int nbits = 0, width = 9, next = 258;
    // Codes are packed from the low bit up; whole bytes move out at once, leaving at most 7 bits
    // waiting for the next code.
    auto emit = [&](int code) {
      bits |= uint32_t(code) << nbits;
      nbits += width;
      while (nbits >= 8) {
        bytes.push_back(uint8_t(bits & 255));
        bits >>= 8;
        nbits -= 8;
      }
    };
    // Maps a known string, given by its code, plus one more index to the code of the longer
    // string. Four pixels of index 7 are sent as 256, 7, 258, 7, 257: 258 is the pair 7 7 learned
    // after the first 7.
    std::map<std::pair<int, uint8_t>, int> dict;
    emit(clear);
    int prefix = idx.empty() ? 0 : idx[0];
    for (size_t i = 1; i < idx.size(); ++i) {
      const uint8_t k = idx[i];
      auto it = dict.find({prefix, k});
      if (it != dict.end()) {
        // The longer string is already known, so nothing is sent yet and the match keeps growing.
        prefix = it->second;
        continue;
      }
      emit(prefix);
      if (next < 4096) {
        dict[{prefix, k}] = next++;
        // A decoder learns each entry one code later than this loop does. The width therefore
        // grows only once next passes the power of two: at 513, not 512, codes go from 9 to 10
        // bits. Growing earlier would put the two out of step.
        if (next > (1 << width) && width < 12) ++width;
      } else {
        // GIF codes stop at 12 bits, so at 4096 entries the table starts over. The clear code must
        // go out at the old width, before width returns to 9.
        emit(clear);
        dict.clear();
        next = 258;
        width = 9;
      }
      prefix = k;
    }
    emit(prefix);
    emit(end);
    // The last bits are padded with zeros to a full byte.
    if (nbits > 0) bytes.push_back(uint8_t(bits & 255));
    for (size_t i = 0; i < bytes.size(); i += 255) {
      const size_t n = std::min<size_t>(255, bytes.size() - i);
      // Each sub-block opens with its length in one byte, hence the limit of 255.
      out_.push_back(uint8_t(n));
      out_.insert(out_.end(), bytes.begin() + long(i), bytes.begin() + long(i + n));
    }
    // A block of length zero tells the decoder that the frame's data has ended.
    out_.push_back(0);
  }

  int w_, h_;
  std::vector<std::array<uint8_t, 3>> palette_;
  std::vector<uint8_t> out_;
};

// The colours are 0xRRGGBB. file is the base name of the icon files, and package and file go into
// the XML as they are, so they must hold no characters special to XML.
struct App {
  std::string title, package, info, file;
  unsigned top, bottom, accent;
  int shape;  // 0 orbit, 1 tiles, 2 comet
};

// Order matters: Run picks the creatives by position, and the house video steps through the three
// entries in turn.
const App kApps[] = {
    {"Orbit Hop", "com.vireon.orbithop", "Hop from planet to planet in time with the beat.",
     "orbithop", 0x3A2C8F, 0x7C5CFF, 0xFFD35C, 0},
    {"Tile Garden", "com.vireon.tilegarden", "Grow a calm garden one matching tile at a time.",
     "tilegarden", 0x1F7A4D, 0x5FD08A, 0xFFF3B0, 1},
    {"Paper Comet", "com.vireon.papercomet", "Fold a paper comet and steer it through the night.",
     "papercomet", 0x1B2A4A, 0x3E6FB0, 0xFF8A5C, 2},
};

// The app's emblem at (cx, cy), size s, animated by phase t (0 to 1).
void Emblem(Canvas& c, const App& a, float cx, float cy, float s, float t) {
  const Color accent = Hex(a.accent), white{1, 1, 1, 1};
  // A full turn over t from 0 to 1, so the orbit and comet end where they began and the loop has
  // no jump.
  const float ang = t * 6.2831853f;
  if (a.shape == 0) {
    c.Fill([&](float x, float y) { return Circle(x, y, cx, cy, s * 0.22f); }, accent);
    // Taking the absolute distance to a circle and subtracting half the line width turns the disc
    // into a thin ring, the moving dot's path.
    c.Fill([&](float x, float y) { return std::abs(Circle(x, y, cx, cy, s * 0.36f)) - s * 0.015f; },
           Color{1, 1, 1, 0.6f});
    const float px = cx + std::cos(ang) * s * 0.36f, py = cy + std::sin(ang) * s * 0.36f;
    c.Fill([&](float x, float y) { return Circle(x, y, px, py, s * 0.07f); }, white);
  } else if (a.shape == 1) {
    for (int i = 0; i < 4; ++i) {
      // The low bit of i picks the column and i / 2 the row, so the tiles run left to right, top
      // row first.
      const float ox = (i % 2 ? 0.13f : -0.13f) * s, oy = (i / 2 ? 0.13f : -0.13f) * s;
      // One tile at a time is raised, each for a quarter of the loop: at t = 0.5 it is tile 2,
      // bottom left.
      const float lift = (i == int(t * 4) % 4) ? -s * 0.04f : 0;
      c.Fill(
          [&](float x, float y) {
            return RoundRect(x, y, cx + ox - s * 0.11f, cy + oy - s * 0.11f + lift,
                             cx + ox + s * 0.11f, cy + oy + s * 0.11f + lift, s * 0.03f);
          },
          i % 3 ? accent : white);
    }
  } else {
    const float hx = cx + std::cos(ang) * s * 0.08f, hy = cy + std::sin(ang) * s * 0.05f;
    // The tail is laid from its far end to the head. The circles grow from 0.04 s at k = 5 to
    // 0.088 s at k = 1, and being translucent they brighten where they overlap.
    for (int k = 5; k >= 1; --k)
      c.Fill(
          [&](float x, float y) {
            return Circle(x, y, hx - k * s * 0.07f, hy + k * s * 0.05f, s * (0.1f - k * 0.012f));
          },
          Color{1, 0.9f, 0.7f, 0.25f});
    // The sum of the two absolute offsets makes a diamond; it is drawn last so that the head
    // covers the tail.
    c.Fill(
        [&](float x, float y) {
          const float dx = x - hx, dy = y - hy;
          return std::abs(dx) + std::abs(dy) - s * 0.14f;
        },
        accent);
  }
}

// The canvas starts empty and the plate keeps 4 pixels clear of the border, which leaves room for
// its soft edge and see-through corners.
Canvas Icon(const App& a, float t) {
  Canvas c(192, 192, {0, 0, 0, 0});
  const Color top = Hex(a.top), bottom = Hex(a.bottom);
  c.Fill([](float x, float y) { return RoundRect(x, y, 4, 4, 188, 188, 40); },
         [&](float, float y) { return Mix(top, bottom, y / 192.f); });
  Emblem(c, a, 96, 96, 192, t);
  return c;
}

Canvas Banner(const App& a) {
  Canvas c(600, 200, {0, 0, 0, 0});
  const Color top = Hex(a.top), bottom = Hex(a.bottom);
  c.Fill([](float x, float y) { return RoundRect(x, y, 2, 2, 598, 198, 28); },
         [&](float x, float) { return Mix(top, bottom, x / 600.f); });
  Emblem(c, a, 110, 100, 170, 0.1f);
  c.Text(a.title, 52, 390, 80, {1, 1, 1, 1});
  c.Text("Free to play", 30, 390, 140, Hex(a.accent), false);
  return c;
}

// A full-screen creative: the app's colours, its emblem moving, its name and a call to action.
Canvas Creative(const App& a, int w, int h, float t, const std::string& line) {
  // Every position and size is a share of w or h, so the 270x480 clips and the 540x960 pictures
  // share one layout. The backdrop is opaque, so no pixel turns transparent in a GIF.
  Canvas c(w, h, {0, 0, 0, 1});
  c.Gradient(Hex(a.top), Hex(a.bottom));
  Emblem(c, a, w / 2.f, h * 0.42f, w * 0.8f, t);
  c.Text(a.title, int(w * 0.11f), w / 2.f, h * 0.12f, {1, 1, 1, 1});
  c.Text(line, int(w * 0.05f), w / 2.f, h * 0.75f, {1, 1, 1, 0.9f}, false);
  c.Fill(
      [&](float x, float y) {
        return RoundRect(x, y, w * 0.22f, h * 0.82f, w * 0.78f, h * 0.9f, h * 0.04f);
      },
      Hex(a.accent));
  c.Text("Play now", int(w * 0.06f), w / 2.f, h * 0.86f, Hex(a.top));
  return c;
}

// Draws frames at phases 0, 1/frames and so on, stopping short of 1: phase 1 would repeat frame 0
// and make the loop stutter. draw must return a canvas of w by h.
bool SaveGif(const fs::path& file, int w, int h, int frames, int delayMs,
             const std::function<Canvas(float)>& draw) {
  GifWriter g(w, h);
  for (int i = 0; i < frames; ++i) g.Frame(draw(float(i) / frames), delayMs);
  return g.Save(file);
}

// Works character by character, so an ampersand it adds is not escaped again. Quotes pass through,
// which suits text between tags but not attribute values.
std::string XmlEscape(const std::string& s) {
  std::string o;
  for (char ch : s) {
    if (ch == '&')
      o += "&amp;";
    else if (ch == '<')
      o += "&lt;";
    else if (ch == '>')
      o += "&gt;";
    else
      o += ch;
  }
  return o;
}

}  // namespace

// Returns 0 when all went well, 1 when a picture failed and 2 for wrong arguments. Files from an
// earlier run are overwritten.
int Run(int argc, char** argv) {
  CLI::App app{
      "Draws the promotion host's pictures, list and ad creatives, and the built-in "
      "house ad.",
      "vireon-promo-content"};
  app.set_version_flag("--version", "vireon-promo-content " VIREON_VERSION);
  fs::path promo, content;
  app.add_option("SERVER_PROMOTION_DIR", promo, "The promotion host's folder (made if missing)")
      ->required();
  app.add_option("CONTENT_DIR", content, "The generated content folder (made if missing)")
      ->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // help and version: 0; usage errors: 2
  }
  fs::create_directories(promo / "V2" / "icons");
  fs::create_directories(promo / "ads");
  fs::create_directories(content / "Ads");
  // Gathered with &= so that a failed picture does not stop the ones after it.
  bool ok = true;

  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gifts>\n";
  for (const App& a : kApps) {
    // Phase 0.1 gives the still icon a pose from within the animation.
    ok &= Icon(a, 0.1f).SavePng(promo / "V2" / "icons" / (a.file + ".png"));
    ok &= SaveGif(promo / "V2" / "icons" / (a.file + ".gif"), 192, 192, 12, 100,
                  [&](float t) { return Icon(a, t); });
    ok &= Banner(a).SavePng(promo / "V2" / "icons" / (a.file + "_banner.png"));
    // The paths in the list are relative to the promotion folder, and must match the names saved
    // just above.
    xml += "  <gift>\n    <title>" + XmlEscape(a.title) + "</title>\n    <info>" +
           XmlEscape(a.info) + "</info>\n    <packagename>" + a.package +
           "</packagename>\n    <icon_imagePath>V2/icons/" + a.file +
           ".png</icon_imagePath>\n    <icon_gifPath>V2/icons/" + a.file +
           ".gif</icon_gifPath>\n    <icon_bannerPath>V2/icons/" + a.file +
           "_banner.png</icon_bannerPath>\n  </gift>\n";
  }
  xml += "</gifts>\n";
  std::ofstream(promo / "V2" / "GameAndroid.xml") << xml;

  // The desktop ad networks' creatives and their manifest.
  const App& o = kApps[0];
  const App& t = kApps[1];
  const App& p = kApps[2];
  ok &= Creative(o, 540, 960, 0.2f, "Tap to hop between worlds")
            .SavePng(promo / "ads" / "interstitial_orbithop.png");
  ok &= Creative(p, 540, 960, 0.3f, "Open the app to fly again")
            .SavePng(promo / "ads" / "appopen_papercomet.png");
  ok &= SaveGif(promo / "ads" / "rewarded_tilegarden.gif", 270, 480, 16, 125,
                [&](float k) { return Creative(t, 270, 480, k, "Grow your garden"); });
  ok &= SaveGif(promo / "ads" / "video_rewarded_papercomet.gif", 270, 480, 16, 125,
                [&](float k) { return Creative(p, 270, 480, k, "Steer through the night"); });
  ok &= SaveGif(promo / "ads" / "video_interstitial_orbithop.gif", 270, 480, 12, 125,
                [&](float k) { return Creative(o, 270, 480, k, "Hop to the beat"); });
  {
    Canvas b(640, 100, {0, 0, 0, 0});
    b.Fill([](float x, float y) { return RoundRect(x, y, 0, 0, 640, 100, 0.1f); },
           [&](float x, float) { return Mix(Hex(t.top), Hex(t.bottom), x / 640.f); });
    Emblem(b, t, 60, 50, 90, 0.2f);
    b.Text("Tile Garden - a calm puzzle", 30, 350, 50, {1, 1, 1, 1});
    ok &= b.SavePng(promo / "ads" / "banner_tilegarden.png");
  }
  std::ofstream(promo / "ads" / "manifest.json")
      << "{\n  \"creatives\": [\n"
         "    {\"network\": \"primary\", \"format\": \"interstitial\", \"kind\": \"picture\", "
         "\"file\": \"ads/interstitial_orbithop.png\", \"length\": 5, \"title\": \"Orbit Hop\"},\n"
         "    {\"network\": \"primary\", \"format\": \"rewarded\", \"kind\": \"clip\", \"file\": "
         "\"ads/rewarded_tilegarden.gif\", \"length\": 15, \"title\": \"Tile Garden\"},\n"
         "    {\"network\": \"primary\", \"format\": \"appopen\", \"kind\": \"picture\", \"file\": "
         "\"ads/appopen_papercomet.png\", \"length\": 5, \"title\": \"Paper Comet\"},\n"
         "    {\"network\": \"primary\", \"format\": \"banner\", \"kind\": \"picture\", \"file\": "
         "\"ads/banner_tilegarden.png\", \"length\": 1, \"title\": \"Tile Garden\"},\n"
         "    {\"network\": \"video\", \"format\": \"rewarded\", \"kind\": \"clip\", \"file\": "
         "\"ads/video_rewarded_papercomet.gif\", \"length\": 15, \"title\": \"Paper Comet\"},\n"
         "    {\"network\": \"video\", \"format\": \"interstitial\", \"kind\": \"clip\", \"file\": "
         "\"ads/video_interstitial_orbithop.gif\", \"length\": 5, \"title\": \"Orbit Hop\"}\n"
         "  ]\n}\n";

  // The house video (built in: house ads work offline) and its end picture.
  ok &= SaveGif(content / "Ads" / "HouseVideo.gif", 270, 480, 24, 125, [&](float k) {
    // One pass shows all three apps for 8 frames each: the whole part of k * 3 picks the app, the
    // fraction is its own phase. Frame 12 has k = 0.5, so 1.5 means the second app, halfway
    // through its loop.
    return Creative(kApps[int(k * 3) % 3], 270, 480, std::fmod(k * 3, 1.0f),
                    "More games from our studio");
  });
  std::ofstream(content / "Ads" / "HouseVideo.json") << "{\"length\": 15}\n";
  {
    Canvas e = Creative(o, 540, 960, 0.5f, "Thanks for watching!");
    ok &= e.SavePng(content / "Ads" / "HouseEnd.png");
  }
  // SDL_ttf is running only if some text was drawn; each Text call has closed its font by now.
  if (TTF_WasInit()) TTF_Quit();
  if (!ok) {
    std::fprintf(stderr, "vireon-promo-content: some pictures could not be written\n");
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  // A file system error nobody expected: one line and a failure, not a terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vireon-promo-content: %s\n", e.what());
    return 1;
  }
}
