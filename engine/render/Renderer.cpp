/*
 * Turns a draw list and a camera into a plan and a record of the frame's settings, then hands both
 * to the backend's Draw. Planning asks for the texture of each material it needs, so an image may
 * be read, decoded and uploaded in the middle of a frame. Load results, failures included, stay
 * cached by path.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/render/ShaderVariant.h"

namespace eng {

// Both sides are at least 1, so a window reported as 0 high cannot make Render divide by zero for
// the aspect ratio.
void Renderer::SetViewport(int width, int height) {
  viewport_ = {std::max(width, 1), std::max(height, 1)};
}

void Renderer::Render(const DrawList& list, const CameraState& camera, bool newFrame) {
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
  // Must follow Build, which fills the plan's stats; Draw then receives the finished record.
  last_.stats = plan_.stats;
  if (newFrame) ++last_.frame;
  Draw(list, plan_, last_);
}

TextureId Renderer::MaterialTexture(const Material& m) {
  // An id set on the material wins over its path; 0 means no texture.
  if (m.mainTextureId() != 0) return m.mainTextureId();
  if (m.mainTexture().empty()) return 0;
  return LoadTexture(m.mainTexture());
}

namespace {

// No picture the game draws comes near this; a cached download could claim anything.
constexpr size_t kMaxPictureBytes = size_t(64) << 20;

std::optional<std::string> ReadImageFile(std::string_view path) {
  // The exact name, then with the picture extensions (resource paths carry none).
  for (const char* ext : {"", ".png", ".jpg"}) {
    const std::filesystem::path file = std::string(path) + ext;
    std::error_code ec;
    // The error_code overload makes a failed check count as absent instead of throwing.
    if (!std::filesystem::exists(file, ec)) continue;
    // The first name that exists ends the search, even if reading it fails.
    return Files::ReadFile(file, kMaxPictureBytes);
  }
  return std::nullopt;
}

}  // namespace

TextureId Renderer::LoadTexture(std::string_view path) {
  std::string key(path);
  // A cached 0 is returned too, so a failed path is not tried again.
  if (auto it = byPath_.find(key); it != byPath_.end()) return it->second;

  TextureId id = 0;
  const std::optional<std::string> bytes = reader_ ? reader_(path) : ReadImageFile(path);
  // The final 1 makes SDL_image close the stream itself; the stream only points into bytes, which
  // must stay alive during the call.
  SDL_Surface* loaded =
      bytes ? IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1) : nullptr;
  SDL_Surface* rgba =
      loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (rgba) {
    // Tightly packed rows for the backends.
    std::vector<uint8_t> pixels(size_t(rgba->w) * rgba->h * 4);
    // Copied row by row because pitch may include padding: a row 3 pixels wide holds 12 bytes of
    // pixels, whatever the pitch.
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&pixels[size_t(y) * rgba->w * 4],
                  static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                  size_t(rgba->w) * 4);
    id = CreateTexture(rgba->w, rgba->h, pixels.data());
  }
  // SDL_FreeSurface accepts null, so failed steps need no separate path.
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  if (!bytes)
    log::Warn("texture not found: {}", key);
  else if (id == 0)
    log::Warn("texture {} is not a picture SDL_image can read: {}", key, IMG_GetError());
  byPath_[key] = id;  // a missing or broken image is reported once, then drawn white
  return id;
}

}  // namespace eng
