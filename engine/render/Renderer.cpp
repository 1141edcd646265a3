#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <vector>

#include "engine/io/Log.h"
#include "engine/render/ShaderVariant.h"

namespace eng {

void Renderer::SetViewport(int width, int height) {
  viewport_ = {std::max(width, 1), std::max(height, 1)};
}

void Renderer::Render(const DrawList& list, const CameraState& camera) {
  const RenderSettings& s = RenderSettings::Get();
  plan_.Build(list, camera, float(viewport_.x) / float(viewport_.y),
              [this](const Material& m) { return MaterialTexture(m); });
  last_.camera = camera;
  last_.fog = s.fog;
  last_.fogStart = s.fogStartDistance;
  last_.fogEnd = s.fogEndDistance;
  last_.fogColor = s.fogColor;
  last_.variant = VariantKey(s);
  last_.viewport = viewport_;
  last_.stats = plan_.stats;
  ++last_.frame;
  Draw(list, plan_, last_);
}

TextureId Renderer::MaterialTexture(const Material& m) {
  if (m.mainTextureId() != 0) return m.mainTextureId();
  if (m.mainTexture().empty()) return 0;
  return LoadTexture(m.mainTexture());
}

TextureId Renderer::LoadTexture(std::string_view path) {
  std::string key(path);
  if (auto it = byPath_.find(key); it != byPath_.end()) return it->second;

  std::filesystem::path base = resolver_ ? resolver_(path) : std::filesystem::path(key);
  std::vector<std::filesystem::path> candidates{base};
  if (!base.has_extension()) {
    candidates = {base};
    candidates.back() += ".png";
    candidates.push_back(base);
    candidates.back() += ".jpg";
  }
  TextureId id = 0;
  for (const auto& file : candidates) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) continue;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) break;
    // Tightly packed rows for the backends.
    std::vector<uint8_t> pixels(size_t(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&pixels[size_t(y) * rgba->w * 4],
                  static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                  size_t(rgba->w) * 4);
    id = CreateTexture(rgba->w, rgba->h, pixels.data());
    SDL_FreeSurface(rgba);
    break;
  }
  if (id == 0) log::Warn("texture not found: {}", key);
  byPath_[key] = id;  // a missing image is reported once, then drawn white
  return id;
}

}  // namespace eng
