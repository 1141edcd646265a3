// Decoding the house clip (Ads/HouseVideo.gif, 24 frames, made by tools/content-server): every
// frame through PictureDecoder (giflib, composed into our own buffers), against SDL_image's
// animation reader it replaced for GIFs. The clip decodes on a worker at start-up; until it
// arrives the end picture stands in, so this is how long that lasts.
#include <SDL_image.h>

#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/ui/PictureDecoder.h"

namespace {

std::string Clip() {
  std::ifstream in(std::string(VIREON_BINARY_DIR) + "/content/Ads/HouseVideo.gif",
                   std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

static void BM_HouseClipPictureDecoder(benchmark::State& state) {
  const std::string clip = Clip();
  size_t frames = 0;
  for (auto _ : state) {
    auto f = eng::PictureDecoder::DecodeFrames(clip, 240);
    frames = f.size();
    benchmark::DoNotOptimize(f);
  }
  if (frames == 0) state.SkipWithError("the clip did not decode");
  state.counters["frames"] = double(frames);
}
BENCHMARK(BM_HouseClipPictureDecoder)->Unit(benchmark::kMillisecond);

static void BM_HouseClipSdlImage(benchmark::State& state) {
  const std::string clip = Clip();
  int frames = 0;
  for (auto _ : state) {
    IMG_Animation* a = IMG_LoadAnimation_RW(SDL_RWFromConstMem(clip.data(), int(clip.size())), 1);
    frames = a ? a->count : 0;
    IMG_FreeAnimation(a);
  }
  if (frames == 0) state.SkipWithError("the clip did not decode");
  state.counters["frames"] = double(frames);
}
BENCHMARK(BM_HouseClipSdlImage)->Unit(benchmark::kMillisecond);
