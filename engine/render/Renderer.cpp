#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/render/ShaderVariant.h"
#include "engine/ui/PictureDecoder.h"

namespace eng {

// Both sides are at least 1, so a window reported as 0 high cannot make Render divide by zero for
// the aspect ratio.
void Renderer::SetViewport(int width, int height) {
  viewport_ = {std::max(width, 1), std::max(height, 1)};
}

void Renderer::SetRenderScale(float scale) {
  renderScale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.0f) : 1.0f;
}

bool Renderer::Render(const DrawList& list, const CameraState& camera, bool newFrame) {
  const RenderSettings& s = RenderSettings::Get();
  plan_.Build(
      list, camera, float(viewport_.x) / float(viewport_.y),
      [this](const Material& m) { return MaterialTexture(m); }, CoverIndex(list.ui));
  last_.camera = camera;
  last_.fog = s.fog;
  last_.fogStart = s.fogStartDistance;
  last_.fogEnd = s.fogEndDistance;
  last_.fogColor = s.fogColor;
  last_.variant = VariantKey(s);
  last_.viewport = viewport_;
  last_.renderScale = renderScale_;
  last_.sceneViewport =
      renderScale_ >= 1.0f
          ? viewport_
          : glm::max(glm::ivec2(glm::round(glm::vec2(viewport_) * renderScale_)), glm::ivec2(1));
  last_.stats = plan_.stats;
  if (newFrame) ++last_.frame;
  last_.drawn = true;
  if (newFrame && pacer_ && !pacer_->ShouldDraw(pacer_->everyFrame() ? 0 : PictureDigest(list))) {
    last_.drawn = false;
    return false;
  }
  Draw(list, plan_, last_);
  return true;
}

void Renderer::NoteTexturePixels(TextureId id, int width, int height, const uint8_t* rgba) {
  bool opaque = rgba && width > 0 && height > 0;
  const size_t count = opaque ? size_t(width) * size_t(height) : 0;
  for (size_t i = 0; i < count && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
  if (opaque)
    opaque_.insert(id);
  else
    opaque_.erase(id);
}

uint32_t Renderer::CoverIndex(const std::vector<UiQuad>& ui) const {
  const glm::vec2 size(viewport_);
  for (size_t i = ui.size(); i-- > 0;) {
    const UiQuad& q = ui[i];
    if (q.color.a < 1.0f || (q.texture != 0 && !opaque_.contains(q.texture))) continue;
    if (q.rect.x > 0.0f || q.rect.y > 0.0f || q.rect.x + q.rect.z < size.x ||
        q.rect.y + q.rect.w < size.y)
      continue;
    if (q.clip &&
        (q.clipRect.x > 0 || q.clipRect.y > 0 || q.clipRect.x + q.clipRect.z < viewport_.x ||
         q.clipRect.y + q.clipRect.w < viewport_.y))
      continue;
    return static_cast<uint32_t>(i);
  }
  return FramePlan::kNoCover;
}

namespace {

// Every program and state a frame can draw with: the scene programs of each set of scene
// keywords (textured or not, faceted or not), each drawn opaque and blended; the particle
// pass; the 2D pass with and without a texture and a clip. Textured draws once per shape of
// texture (sides a power of two or not); 3D draws into the window and into an offscreen target
// (a scaled 3D part), whose pixel formats may differ.
std::vector<Renderer::WarmItem> WarmPlan() {
  using Item = Renderer::WarmItem;
  std::vector<Item> plan;
  const size_t keywords = std::size(kSceneKeywords);
  for (size_t set = 0; set < (size_t(1) << keywords); ++set) {
    std::string key;
    for (size_t k = 0; k < keywords; ++k) {
      if (!(set & (size_t(1) << k))) continue;
      if (!key.empty()) key += ' ';
      key += kSceneKeywords[k];
    }
    for (bool textured : {true, false})
      for (bool faceted : {false, true}) {
        plan.push_back({Item::Kind::SceneProgram, key, textured, faceted, false});
        for (bool blended : {false, true})
          for (int shape = 0; shape < (textured ? 4 : 1); ++shape)
            for (bool offscreen : {false, true})
              plan.push_back(
                  {Item::Kind::SceneDraw, key, textured, faceted, blended, shape, offscreen});
      }
  }
  for (bool offscreen : {false, true})
    plan.push_back({Item::Kind::Particles, "", false, false, false, 0, offscreen});
  for (bool textured : {false, true})
    for (bool clip : {false, true})
      for (int shape = 0; shape < (textured ? 4 : 1); ++shape)
        plan.push_back({Item::Kind::Ui, "", textured, false, clip, shape});
  return plan;
}

}  // namespace

int Renderer::warmTotal() const {
  static const int total = static_cast<int>(WarmPlan().size());
  return total;
}

bool Renderer::WarmStep() {
  if (!warmRequested_) return false;
  if (warm_.empty()) warm_ = WarmPlan();
  if (warmDone_ >= static_cast<int>(warm_.size())) return false;
  Warm(warm_[warmDone_++]);
  return true;
}

namespace {

// FNV-1a, field by field (no padding bytes read).
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
};

}  // namespace

uint64_t Renderer::PictureDigest(const DrawList& list) const {
  static_assert(sizeof(InstanceData) == sizeof(float) * 20, "instances are hashed as floats");
  const RenderSettings& s = RenderSettings::Get();
  Digest d;
  d.Add(viewport_);
  d.Add(last_.sceneViewport);
  d.Add(textureVersion_);
  d.Add(plan_.view);
  d.Add(plan_.projection);
  d.Add(last_.camera.backgroundColor);
  d.Add(s.fog);
  d.Add(s.fogStartDistance);
  d.Add(s.fogEndDistance);
  d.Add(s.fogColor);
  d.Add(s.lightDirection);
  d.Add(s.lightColor);
  d.Add(s.ambientColor);
  d.Bytes(last_.variant.data(), last_.variant.size());
  d.Bytes(plan_.instances.data(), plan_.instances.size() * sizeof(InstanceData));
  const MeshLibrary& meshes = MeshLibrary::Get();
  for (const MeshBatch& b : plan_.batches) {
    d.Add(b.mesh);
    d.Add(meshes.revision(b.mesh));
    d.Add(b.texture);
    d.Add(b.transparent);
    d.Add(b.first);
    d.Add(b.count);
  }
  d.Add(list.particles.size());
  for (const ParticleInstance& p : list.particles) {
    d.Add(p.position);
    d.Add(p.size);
    d.Add(p.color);
  }
  d.Add(list.ui.size());
  for (const UiQuad& q : list.ui) {
    d.Add(q.rect);
    d.Add(q.color);
    d.Add(q.texture);
    d.Add(q.uv);
    d.Add(q.clip);
    if (q.clip) d.Add(q.clipRect);
  }
  return d.h;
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
  if (auto it = byPath_.find(key); it != byPath_.end()) return it->second;

  TextureId id = 0;
  const std::optional<std::string> bytes = reader_ ? reader_(path) : ReadImageFile(path);
  // A package picture comes from a download: its header is checked before anything is
  // decoded, so a small file claiming a huge picture costs nothing.
  std::string why;
  std::optional<DecodedPicture> picture;
  if (bytes) picture = PictureDecoder::Decode(*bytes, &why);
  if (picture) id = CreateSceneTexture(picture->width, picture->height, picture->rgba.data());
  if (!bytes)
    log::Warn("texture not found: {}", key);
  else if (!picture)
    log::Warn("texture {} refused, drawn plain: {}", key, why);
  byPath_[key] = id;  // a missing or broken image is reported once, then drawn white
  return id;
}

}  // namespace eng
