#pragma once
// The renderer interface. Render() plans the frame (culling, batching, keyword variant) in
// common code and hands the plan to the backend, so the GL and null backends keep the same
// state and the same draw-call counts. Scene-wide fog, light and keywords come from
// RenderSettings::Get().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/FramePacer.h"
#include "engine/render/FramePlan.h"
#include "engine/render/RenderSettings.h"

namespace eng {

/// What the last frame was drawn with, for tests, the driver's dumps and headless runs.
struct FrameRecord {
  CameraState camera;
  bool fog = false;
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
  Color fogColor{0.0f};
  std::string variant;  ///< Scene shader variant key, e.g. "DEPTH_ON"
  glm::ivec2 viewport{0};
  float renderScale = 1.0f;     ///< of the 3D part; the interface is always at full size
  glm::ivec2 sceneViewport{0};  ///< the 3D part's pixels (the viewport at full scale)
  FrameStats stats;
  int64_t frame = 0;  ///< Frames rendered so far, this one included
  bool drawn = true;  ///< false: the pacer kept the picture already on screen
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  /// "gl" or "null".
  virtual std::string_view backend() const = 0;

  /// Draws one frame of `list` seen by `camera` into the current viewport. `newFrame` false
  /// draws the current frame again (its number stays). With a pacer, a new frame it holds
  /// back is planned and counted but not drawn: false then.
  bool Render(const DrawList& list, const CameraState& camera, bool newFrame = true);
  /// Lets `pacer` (owned by the caller, null for none) hold back new frames.
  void SetPacer(FramePacer* pacer) { pacer_ = pacer; }
  FramePacer* pacer() const { return pacer_; }
  /// A digest of everything the last planned frame puts on screen (plan, lights, fog, sky,
  /// viewport, texture contents): equal digests draw the same picture.
  uint64_t PictureDigest(const DrawList& list) const;
  /// Counts a frame that was not planned (headless runs plan only when the frame is read).
  void SkipFrame() { ++last_.frame; }

  /// Framebuffer size in pixels (the window's drawable size).
  void SetViewport(int width, int height);
  glm::ivec2 viewport() const { return viewport_; }

  /// Resolution of the 3D part against the viewport, 0.5 to 1 (clamped): below 1 it is drawn
  /// smaller and stretched, the interface staying sharp at full resolution.
  void SetRenderScale(float scale);
  float renderScale() const { return renderScale_; }

  const FrameRecord& lastFrame() const { return last_; }

  /// The device can render depth textures (what the fog's "DEPTH_ON" variant stands for).
  bool supportsDepthTexture() const { return depthTextures_; }
  /// Headless runs and tests can play a device without them.
  void SetSupportsDepthTexture(bool on) { depthTextures_ = on; }

  /// One piece of the warm-up: a scene program built, or a program drawn once in a state
  /// (opaque or blended), the particle pass, or the 2D pass (textured or not, clipped or not).
  struct WarmItem {
    enum class Kind { SceneProgram, SceneDraw, Particles, Ui } kind = Kind::SceneProgram;
    std::string variant;  ///< scene keywords ("" or e.g. "DEPTH_ON")
    bool textured = false;
    bool faceted = false;
    bool blended = false;  ///< scene draws; for the 2D pass: clipped
    /// Textured draws: the texture's width and height a power of two or not (bit 0: width
    /// not, bit 1: height not): the rasteriser compiles apart for each.
    int shape = 0;
    /// Drawn into an offscreen target (a scaled 3D part, a screenshot) instead of the window.
    bool offscreen = false;
  };
  /// Asks for the warm-up: every shader program and draw state a scene can use is built and
  /// drawn once, out of sight, a step at a time (WarmStep), so that no later frame meets one
  /// for the first time (the software rasteriser compiles each on first use).
  void RequestWarm() { warmRequested_ = true; }
  /// Does the next step of a requested warm-up; false when none is left. Call between frames:
  /// a step may draw into the back buffer, which the next frame clears.
  bool WarmStep();
  /// Steps done, and how many the warm-up has in all.
  int warmDone() const { return warmDone_; }
  int warmTotal() const;

  /// Writes the last rendered frame as a PNG; false (and a log line) when it cannot.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
  /// Draw straight into the window's own framebuffer (no offscreen copy; a camera's depth
  /// texture is made only for a frame drawn offscreen, since no pass samples it). The frame
  /// then cannot be read back: SaveScreenshot needs the frame drawn again with this off
  /// (RenderSystem::Screenshot does that). Off by default.
  virtual void SetDrawDirect(bool direct) { (void)direct; }
  virtual bool drawsDirect() const { return false; }

  /// A texture from an image resource, loaded once per path. Returns 0 (and logs once) when the
  /// image is missing or unreadable; such a texture draws white.
  TextureId LoadTexture(std::string_view path);
  /// A texture from RGBA8 pixels, rows top first. The renderer owns it until DestroyTexture.
  virtual TextureId CreateTexture(int width, int height, const uint8_t* rgba) = 0;
  /// The same for a texture of the 3D scene, which is seen shrunk (mipmapped where it helps).
  virtual TextureId CreateSceneTexture(int width, int height, const uint8_t* rgba) {
    return CreateTexture(width, height, rgba);
  }
  virtual void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) = 0;
  virtual void DestroyTexture(TextureId id) = 0;
  /// Pixel size of a texture; (0, 0) when unknown.
  virtual glm::ivec2 TextureSize(TextureId id) const = 0;

  /// Reads the bytes of an image resource (PNG or JPEG), or nullopt when it is absent. The
  /// default reads the file at the path, then the path + ".png", then + ".jpg"; the game sets
  /// one over its resources, so textures inside level packages load too.
  using TextureReader = std::function<std::optional<std::string>(std::string_view path)>;
  void SetTextureReader(TextureReader reader) { reader_ = std::move(reader); }

 protected:
  virtual void Draw(const DrawList& list, const FramePlan& plan, const FrameRecord& frame) = 0;
  /// Backends call these as a texture's pixels are set and when it goes, so that a quad of a
  /// picture without any see-through texel can hide what lies under it.
  void NoteTexturePixels(TextureId id, int width, int height, const uint8_t* rgba);
  void ForgetTexture(TextureId id) { opaque_.erase(id); }
  /// Carries out one warm-up step (the null renderer only counts them).
  virtual void Warm(const WarmItem& item) { (void)item; }
  /// Backends call this when a texture's pixels change in place (the picture may differ).
  void TexturesChanged() { ++textureVersion_; }

 private:
  TextureId MaterialTexture(const Material& m);
  /// The last quad of `ui` that hides the whole frame, or FramePlan::kNoCover.
  uint32_t CoverIndex(const std::vector<UiQuad>& ui) const;

  glm::ivec2 viewport_{720, 1280};
  float renderScale_ = 1.0f;
  bool depthTextures_ = true;
  FrameRecord last_;
  FramePlan plan_;
  TextureReader reader_;
  std::unordered_map<std::string, TextureId> byPath_;
  FramePacer* pacer_ = nullptr;
  std::vector<WarmItem> warm_;
  bool warmRequested_ = false;
  int warmDone_ = 0;
  uint64_t textureVersion_ = 0;
  std::unordered_set<TextureId> opaque_;
};

/// The renderer for headless runs: plans and counts every frame, draws nothing.
std::unique_ptr<Renderer> MakeNullRenderer();
/// The OpenGL 3.3 renderer; needs a current context. Null (and a log line) when it cannot start.
std::unique_ptr<Renderer> MakeGlRenderer();

}  // namespace eng
