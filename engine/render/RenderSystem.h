#pragma once
// Draws the world each frame: every live MeshRenderer of the world seen by its main camera,
// the particles, then the 2D overlays (the UI draws through these). Hooked into the frame
// loop's render phase; the driver's screenshot command goes through Screenshot().
#include <filesystem>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/CurrentInstance.h"
#include "engine/render/CullIndex.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace eng {

class FrameLoop;
class Transform;
class World;

/// The system the running game draws with is RenderSystem::Current() (see CurrentInstance).
class RenderSystem : public CurrentInstance<RenderSystem> {
 public:
  /// `renderer` must outlive the system.
  explicit RenderSystem(Renderer& renderer);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// Adds the per-frame draw to the loop's render phase (drawing World::Current()).
  void Install(FrameLoop& loop);
  /// Builds and draws one frame of `world` (particles step by this frame's game time). False
  /// when nothing new was drawn (the renderer's pacer kept the picture, or the frame was left
  /// unplanned): the window then has nothing to present.
  bool RenderFrame(World& world);
  /// Draws the current state of `world` again through another renderer, stepping nothing
  /// (a GL picture of a headless run). Take the viewport from the main renderer first.
  void RenderFrameWith(Renderer& renderer, World& world);
  void SetRenderer(Renderer& renderer) { renderer_ = &renderer; }
  /// Headless runs: frames are counted but planned only when something reads them (PlanNow
  /// before a dump or a test looks at the renderer). Off by default.
  void SetPlanOnDemand(bool onDemand) { planOnDemand_ = onDemand; }
  /// Plans the current state into the renderer if frames went by unplanned.
  void PlanNow(World& world);

  /// Appends 2D quads each frame, after the scene; returns an id for RemoveOverlay. Overlays
  /// run in the order they were added (lower layers first).
  int AddOverlay(std::function<void(DrawList&)> overlay);
  void RemoveOverlay(int id);
  /// The renderer the frame being built goes to (overlays make their textures there): the
  /// main one, or the other one of RenderFrameWith.
  Renderer& drawingRenderer() const { return drawing_ ? *drawing_ : *renderer_; }

  /// Shared particles (pickup bursts, landing puffs), stepped by game time each frame.
  ParticleSystem& particles() { return particles_; }
  Renderer& renderer() { return *renderer_; }
  /// PNG of the last frame drawn; false (and a log line) when the backend cannot.
  /// A renderer drawing straight to the window draws the current state once more offscreen
  /// for it (stepping nothing).
  bool Screenshot(const std::filesystem::path& file);
  /// Writes a PNG of the first frame drawn at or after `seconds` of game time (the window
  /// build's screenshot flag).
  void ScheduleScreenshot(std::filesystem::path file, double seconds);
  /// The list of the last frame (tests, dumps): the scene's items in Live() order, then what
  /// the overlays added. (The list drawn keeps a slot per renderer instead; this copy is made
  /// when asked.)
  const DrawList& lastList() const;

 private:
  Renderer* renderer_;
  Renderer* drawing_ = nullptr;
  DrawList list_;
  ParticleSystem particles_;
  std::map<int, std::function<void(DrawList&)>> overlays_;
  int nextOverlay_ = 1;
  int loopHook_ = 0;
  FrameLoop* loop_ = nullptr;
  bool Draw(Renderer& renderer, World& world, bool newFrame = true);
  bool planOnDemand_ = false;
  bool unplanned_ = false;
  /// Puts the scene's items first in list_.items, reusing last frame's where nothing changed.
  void PrepareScene(World& world);

  void RebuildScene(World& world);
  /// Applies the renderers changed since sceneVersion_ slot by slot; false when a rebuild is
  /// the cheaper (or the only) way.
  bool PatchScene(World& world);
  void KillSlot(uint32_t slot);
  void BuildCull();
  /// Puts the moving items that have stayed still for a while into settled_.
  void Settle();
  void AddOther(uint32_t slot);

  // The scene part of list_.items is kept between frames, one slot per renderer: built in
  // Live() order, then patched by the renderers that changed (a pickup switched off gives its
  // slot back; a new renderer takes a free slot or a new one). Only the matrices of objects not
  // marked static are read each frame (all of them when Transform::staticMoves() moves). The
  // static slots are culled through cull_, built once per scene; slots added since are in
  // others_ with the moving ones and are tested one by one.
  struct SceneEntry {
    const Transform* transform = nullptr;  ///< null: a free slot (its item has no mesh)
    const MeshRenderer* renderer = nullptr;
    bool fixed = false;
    uint32_t version = 0;  ///< the transform's, when the item's matrix was read
    bool settled = false;  ///< in settled_ (not marked static, but idle when it was built)
    int64_t movedAt = 0;   ///< prepareCount_ when its matrix last changed
  };
  std::vector<SceneEntry> scene_;
  std::vector<uint32_t> moving_;  // into scene_: entries read every frame
  std::unordered_map<const MeshRenderer*, uint32_t> slotOf_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> others_;  // slots in neither tree, ascending
  CullIndex cull_;
  // Items not marked static that have not moved for kSettleFrames (pickups, props waiting for
  // their trigger) are culled through a small tree of their own, rebuilt when enough more have
  // settled; one that moves again is tested one by one from then on.
  CullIndex settled_;
  int64_t prepareCount_ = 0;
  int64_t nextSettle_ = 0;
  uint32_t liveWithMesh_ = 0;
  std::vector<MeshRenderer::Change> changes_;
  mutable DrawList compact_;
  bool sceneValid_ = false;
  const World* sceneWorld_ = nullptr;
  uint64_t sceneVersion_ = 0;
  uint64_t sceneStaticMoves_ = 0;

  bool warnedNoCamera_ = false;
  int64_t particleFrame_ = -1;
  std::filesystem::path scheduledFile_;
  double scheduledAt_ = 0.0;
};

/// Registers MeshRenderer and Camera with the component registry.
void RegisterRenderComponents();

}  // namespace eng
