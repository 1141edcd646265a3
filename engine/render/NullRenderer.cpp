// The headless backend: the frame is planned and counted by Renderer, nothing is drawn.
#include <map>

#include "engine/io/Log.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

// Keeps just enough texture state to answer size queries; pixels go to the base class through
// NoteTexturePixels and are not stored here.
class NullRenderer final : public Renderer {
 public:
  std::string_view backend() const override { return "null"; }

  bool SaveScreenshot(const std::filesystem::path& file) override {
    log::Error("screenshot {} needs a GL context (this run has the null renderer)", file.string());
    return false;
  }

  TextureId CreateTexture(int width, int height, const uint8_t* rgba) override {
    // Ids count up from 1 and are not reused after DestroyTexture, so a stale id cannot name a
    // newer texture.
    sizes_[next_] = {width, height};
    NoteTexturePixels(next_, width, height, rgba);
    return next_++;
  }
  void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) override {
    // An unknown id leaves sizes and noted pixels alone, yet TexturesChanged still runs.
    if (auto it = sizes_.find(id); it != sizes_.end()) {
      it->second = {width, height};
      NoteTexturePixels(id, width, height, rgba);
    }
    TexturesChanged();
  }
  void DestroyTexture(TextureId id) override {
    sizes_.erase(id);
    ForgetTexture(id);
  }
  glm::ivec2 TextureSize(TextureId id) const override {
    auto it = sizes_.find(id);
    // Unknown and destroyed ids report 0x0.
    return it == sizes_.end() ? glm::ivec2(0) : it->second;
  }

 protected:
  void Draw(const DrawList&, const FramePlan&, const FrameRecord&) override {}

 private:
  std::map<TextureId, glm::ivec2> sizes_;
  TextureId next_ = 1;
};

}  // namespace

std::unique_ptr<Renderer> MakeNullRenderer() {
  return std::make_unique<NullRenderer>();
}

}  // namespace eng
