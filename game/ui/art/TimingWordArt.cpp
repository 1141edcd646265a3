// The timing words of the first level's teaching turn ("perfect", "fast", "slow"): a bold word
// with a white outline on a dark pill, drawn with the game's font (SDL2_ttf).
#include <SDL2/SDL_ttf.h>

#include <string>

#include "engine/io/FontFinder.h"
#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

// The interface font, found as the game finds it.
const char* Font() {
  static const std::string file = eng::FontFinder::Find("WenQuanYi Micro Hei");
  return file.c_str();
}

// Paints a rendered surface onto the picture centred at (cx, cy).
void Blit(Picture& pic, SDL_Surface* text, float cx, float cy) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!s) return;
  const int ox = int(cx - s->w / 2.0f), oy = int(cy - s->h / 2.0f);
  auto at = [&](P p) -> Rgba {
    const int x = int(p.x) - ox, y = int(p.y) - oy;
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + x * 4;
    return {px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, px[3] / 255.f};
  };
  pic.Fill([](P) { return -1.0f; }, at);
  SDL_FreeSurface(s);
}

Picture Word(const char* word, unsigned color) {
  const int W = 384, H = 128;
  Picture pic(W, H);
  pic.Fill([&](P p) { return RoundRect(p, 4, 8, W - 4, H - 4, 56); }, Hex(0x10143A, 0.55f), 3);
  if (!TTF_WasInit() && TTF_Init() != 0) return pic;
  TTF_Font* font = TTF_OpenFont(Font(), 84);
  if (!font) {
    std::fprintf(stderr, "vireon_uiart: no font at %s: %s\n", Font(), TTF_GetError());
    return pic;
  }
  TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  TTF_SetFontOutline(font, 6);
  if (SDL_Surface* edge = TTF_RenderUTF8_Blended(font, word, SDL_Color{255, 255, 255, 255})) {
    Blit(pic, edge, W / 2.0f, H / 2.0f);
    SDL_FreeSurface(edge);
  }
  TTF_SetFontOutline(font, 0);
  const Rgba c = Hex(color);
  const SDL_Color fill{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
  if (SDL_Surface* face = TTF_RenderUTF8_Blended(font, word, fill)) {
    Blit(pic, face, W / 2.0f, H / 2.0f);
    SDL_FreeSurface(face);
  }
  TTF_CloseFont(font);
  return pic;
}

}  // namespace

VIREON_ART(TimingWordArt) {
  Add("word_perfect", [] { return Word("perfect", 0x43C75A); });
  Add("word_fast", [] { return Word("fast", 0xFF9F1C); });
  Add("word_slow", [] { return Word("slow", 0x3A8CF0); });
}
