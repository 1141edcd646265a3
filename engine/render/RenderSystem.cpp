/*
 * Keeps a list of draw items between frames and hands it to a renderer together with particles,
 * overlay quads and the camera state. Each scene item has a slot, the same index in scene_ and
 * list_.items, and overlay items follow after the last slot. Draw has PrepareScene refresh the
 * slots, either by rebuilding them, by patching the renderers that changed, or by rereading the
 * matrices that moved. Culling splits the slots between a tree of static items, a tree of items
 * that have come to rest, and a list tested one by one.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/SceneRenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

// Frames an item not marked static must stay still before it is culled through a tree, and how
// many such items make the tree worth rebuilding.
constexpr int64_t kSettleFrames = 30;
constexpr std::ptrdiff_t kSettleBatch = 16;

}  // namespace

RenderSystem::RenderSystem(Renderer& renderer) : renderer_(&renderer) {}

RenderSystem::~RenderSystem() {
  // The hook captures this object, so it has to leave the loop first. The loop must still exist
  // here.
  if (loop_) loop_->Remove(loopHook_);
}

void RenderSystem::Install(FrameLoop& loop) {
  if (loop_) loop_->Remove(loopHook_);
  loop_ = &loop;
  loopHook_ = loop.Add(FrameLoop::Phase::Render, [this] {
    if (World* w = World::Current()) RenderFrame(*w);
  });
}

bool RenderSystem::RenderFrame(World& world) {
  // Particles step once per game frame, however often the frame is drawn.
  if (particleFrame_ != Time::frameCount) {
    particleFrame_ = Time::frameCount;
    particles_.Update(Time::deltaTime);
  }
  bool drawn = false;
  if (planOnDemand_) {
    // Counts the frame without building a list; the flag lets PlanNow catch up later.
    renderer_->SkipFrame();
    unplanned_ = true;
  } else {
    drawn = Draw(*renderer_, world);
  }
  // The small tolerance accepts a game time that lands a rounding error short of the schedule.
  // Clearing the name afterwards makes this a single shot.
  if (!scheduledFile_.empty() && Time::time + 1e-9 >= scheduledAt_) {
    Screenshot(scheduledFile_);
    scheduledFile_.clear();
  }
  return drawn;
}

bool RenderSystem::Screenshot(const std::filesystem::path& file) {
  if (renderer_->drawsDirect()) {
    World* world = World::Current();
    if (!world) return renderer_->SaveScreenshot(file);
    // Direct drawing is switched off just for this extra draw and restored before saving. Passing
    // newFrame as false marks it as a repeat of the current state.
    renderer_->SetDrawDirect(false);
    Draw(*renderer_, *world, /*newFrame=*/false);
    renderer_->SetDrawDirect(true);
  }
  return renderer_->SaveScreenshot(file);
}

void RenderSystem::PlanNow(World& world) {
  if (!unplanned_) return;
  unplanned_ = false;
  Draw(*renderer_, world, /*newFrame=*/false);
}

void RenderSystem::RenderFrameWith(Renderer& renderer, World& world) {
  // Shares list_ and the kept slots with the main renderer, and runs the overlays again with
  // drawing_ set to this one.
  Draw(renderer, world);
}

namespace {

float MaxScale(const glm::mat4& m) {
  // Length of the longest basis column, the factor a bounding radius grows by under rotation and
  // scale: a scale of (1, 2, 4) gives 4.
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                             glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

void RenderSystem::PrepareScene(World& world) {
  std::vector<DrawItem>& items = list_.items;
  const bool same = sceneValid_ && sceneWorld_ == &world;
  // PatchScene runs only for the same world with a changed version. When it returns false it may
  // have patched some slots already, which is harmless because the rebuild starts from nothing.
  if (!same || (sceneVersion_ != MeshRenderer::drawVersion() && !PatchScene(world))) {
    RebuildScene(world);
  } else {
    items.resize(scene_.size());  // drops what overlays added last frame
    if (sceneStaticMoves_ != Transform::staticMoves()) {
      sceneStaticMoves_ = Transform::staticMoves();
      for (size_t i = 0; i < scene_.size(); ++i)
        if (const Transform* t = scene_[i].transform) {
          items[i].model = t->localToWorldMatrix();
          scene_[i].version = t->version();
        }
      BuildCull();  // the static bounds moved
    } else {
      // Only what moved since it was read: a level's idle pieces cost one compare each.
      for (uint32_t i : moving_) {
        SceneEntry& e = scene_[i];
        if (!e.transform || e.transform->version() == e.version) continue;
        e.version = e.transform->version();
        items[i].model = e.transform->localToWorldMatrix();
        e.movedAt = prepareCount_;
        if (e.settled) {
          e.settled = false;  // its place in settled_ is stale: tested one by one now
          AddOther(i);
        }
      }
      // Runs after the matrices are refreshed, so the bounds it builds use current positions.
      if (prepareCount_ >= nextSettle_) Settle();
    }
  }
  ++prepareCount_;
  list_.cull = &cull_;
  list_.cullSettled = &settled_;
  list_.cullOthers = &others_;
  // Items from this index on came from overlays and are not covered by the cull structures.
  list_.cullCovers = static_cast<uint32_t>(scene_.size());
  list_.cullLive = liveWithMesh_;
}

const DrawList& RenderSystem::lastList() const {
  // Without cull data there are no scene slots in the list, so it can be returned as it is.
  if (!list_.cull) return list_;
  compact_.Clear();
  compact_.particles = list_.particles;
  compact_.ui = list_.ui;
  // Reused slots break the enable order, so the copy walks Live() and looks each slot up. Freed
  // slots are not in slotOf_ and drop out.
  for (const MeshRenderer* r : MeshRenderer::Live()) {
    auto it = slotOf_.find(r);
    if (it != slotOf_.end() && it->second < list_.items.size())
      compact_.items.push_back(list_.items[it->second]);
  }
  compact_.items.insert(compact_.items.end(), list_.items.begin() + long(scene_.size()),
                        list_.items.end());
  return compact_;
}

void RenderSystem::RebuildScene(World& world) {
  std::vector<DrawItem>& items = list_.items;
  items.clear();
  scene_.clear();
  moving_.clear();
  slotOf_.clear();
  freeSlots_.clear();
  liveWithMesh_ = 0;
  const MeshLibrary& library = MeshLibrary::Get();
  for (MeshRenderer* r : MeshRenderer::Live()) {
    if (&r->world() != &world) continue;
    const MeshId mesh = r->meshId();
    if (mesh == kNoMesh) continue;
    const Transform* t = r->transform();
    const bool fixed = t->gameObject().isStatic;
    // Taken before either push, so scene_ and items grow in step and one index serves both.
    const uint32_t slot = static_cast<uint32_t>(scene_.size());
    if (!fixed) moving_.push_back(slot);
    slotOf_[r] = slot;
    scene_.push_back({t, r, fixed, t->version()});
    items.push_back({mesh, r->sharedMaterial().get(), t->localToWorldMatrix()});
    if (library.data(mesh)) ++liveWithMesh_;
  }
  // meshId() and sharedMaterial() may resolve a renderer (moving the version): take it after.
  sceneValid_ = true;
  sceneWorld_ = &world;
  sceneVersion_ = MeshRenderer::drawVersion();
  sceneStaticMoves_ = Transform::staticMoves();
  BuildCull();
}

// Sorts every used slot afresh: static items with mesh data go into cull_, the rest into others_.
// Item matrices must be current, since the bounds come from them. Rest periods start over, as
// settled_ is emptied.
void RenderSystem::BuildCull() {
  const MeshLibrary& library = MeshLibrary::Get();
  std::vector<uint32_t> ids;
  std::vector<CullIndex::Sphere> bounds;
  others_.clear();
  settled_.Clear();
  nextSettle_ = prepareCount_ + kSettleFrames;
  for (uint32_t i = 0; i < scene_.size(); ++i) {
    if (!scene_[i].transform) continue;
    scene_[i].settled = false;
    scene_[i].movedAt = prepareCount_;
    const MeshData* mesh = library.data(list_.items[i].mesh);
    if (!scene_[i].fixed || !mesh) {
      others_.push_back(i);
      continue;
    }
    const glm::mat4& m = list_.items[i].model;
    ids.push_back(i);
    // Mesh radii are measured from the local origin, so the matrix translation is the centre. A
    // radius of 0.5 under scale (1, 2, 4) becomes 2.
    bounds.push_back({glm::vec3(m[3]), mesh->boundingRadius * MaxScale(m)});
  }
  cull_.Build(ids, bounds);
}

void RenderSystem::AddOther(uint32_t slot) {
  // Inserts at the sorted position, keeping others_ ascending.
  others_.insert(std::lower_bound(others_.begin(), others_.end(), slot), slot);
}

void RenderSystem::Settle() {
  nextSettle_ = prepareCount_ + kSettleFrames;
  const MeshLibrary& library = MeshLibrary::Get();
  // An item that last moved at count 100 qualifies from count 130. Free slots, static items and
  // meshes without data do not.
  auto still = [&](uint32_t i) {
    const SceneEntry& e = scene_[i];
    return e.transform && !e.fixed && prepareCount_ - e.movedAt >= kSettleFrames &&
           library.data(list_.items[i].mesh);
  };
  // Rebuilding for a few is not worth it.
  if (std::count_if(others_.begin(), others_.end(), still) < kSettleBatch) return;
  std::vector<uint32_t> ids;
  // The tree is rebuilt whole, so items already settled are collected along with the new ones.
  for (uint32_t i : moving_)
    if (scene_[i].settled || still(i)) ids.push_back(i);
  std::sort(ids.begin(), ids.end());  // a slot freed and taken again is in moving_ twice
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<CullIndex::Sphere> bounds;
  for (uint32_t i : ids) {
    scene_[i].settled = true;
    const glm::mat4& m = list_.items[i].model;
    bounds.push_back(
        {glm::vec3(m[3]), library.data(list_.items[i].mesh)->boundingRadius * MaxScale(m)});
  }
  // Relies on the flags set in the loop above, so it has to come after it.
  std::erase_if(others_, [&](uint32_t i) { return scene_[i].settled; });
  settled_.Build(ids, bounds);
}

// Empties a slot but leaves it in place, so the indices of other slots stay valid. The count is
// adjusted before the mesh is cleared, and the map entry is erased while the slot still holds its
// key. That renderer pointer may be dangling and is not dereferenced.
void RenderSystem::KillSlot(uint32_t slot) {
  DrawItem& item = list_.items[slot];
  if (MeshLibrary::Get().data(item.mesh)) --liveWithMesh_;
  item.mesh = kNoMesh;
  item.material = nullptr;
  slotOf_.erase(scene_[slot].renderer);
  scene_[slot] = {};
  freeSlots_.push_back(slot);
}

bool RenderSystem::PatchScene(World& world) {
  const uint64_t target = MeshRenderer::drawVersion();
  if (!MeshRenderer::ChangesSince(sceneVersion_, changes_)) return false;
  // Many changes at once (a scene load): reading everything again is as cheap.
  if (changes_.size() > 256 + scene_.size() / 8 || others_.size() > 1024 + cull_.size() / 8)
    return false;
  std::vector<DrawItem>& items = list_.items;
  items.resize(scene_.size());
  const MeshLibrary& library = MeshLibrary::Get();
  // The last change of each renderer says how it ends up; earlier ones are superseded.
  for (size_t k = changes_.size(); k-- > 0;) {
    const MeshRenderer::Change c = changes_[k];
    bool later = false;
    for (size_t n = k + 1; n < changes_.size() && !later; ++n)
      later = changes_[n].renderer == c.renderer;
    if (later) continue;
    auto found = slotOf_.find(c.renderer);
    if (!c.live) {
      if (found != slotOf_.end()) KillSlot(found->second);
      continue;
    }
    auto* r = const_cast<MeshRenderer*>(c.renderer);  // live: its last change says so
    // A renderer belonging to another world is treated as having no mesh, so any slot it held here
    // is freed.
    const MeshId mesh = &r->world() == &world ? r->meshId() : kNoMesh;
    if (mesh == kNoMesh) {
      if (found != slotOf_.end()) KillSlot(found->second);
      continue;
    }
    const Material* material = r->sharedMaterial().get();
    if (found != slotOf_.end()) {
      DrawItem& item = items[found->second];
      // Moves the count by the difference: +1 when only the new mesh has data, -1 when only the
      // old one had, otherwise 0.
      liveWithMesh_ += (library.data(mesh) ? 1 : 0) - (library.data(item.mesh) ? 1 : 0);
      if (mesh != item.mesh && scene_[found->second].settled) {
        scene_[found->second].settled = false;  // its bounds in settled_ were the old mesh's
        AddOther(found->second);
      }
      item.mesh = mesh;
      item.material = material;
      continue;
    }
    const Transform* t = r->transform();
    const bool fixed = t->gameObject().isStatic;
    uint32_t slot;
    // Freed slots are used up first; otherwise both arrays grow together to keep their indices
    // matched.
    if (!freeSlots_.empty()) {
      slot = freeSlots_.back();
      freeSlots_.pop_back();
    } else {
      slot = static_cast<uint32_t>(scene_.size());
      scene_.emplace_back();
      items.emplace_back();
    }
    scene_[slot] = {t, r, fixed, t->version()};
    items[slot] = {mesh, material, t->localToWorldMatrix()};
    slotOf_[r] = slot;
    if (library.data(mesh)) ++liveWithMesh_;
    if (!fixed) moving_.push_back(slot);
    scene_[slot].movedAt = prepareCount_;
    AddOther(slot);
  }
  // Resolving renderers in the loop can raise the version again, so the later value is kept and
  // those steps are not replayed next frame.
  sceneVersion_ = std::max(target, MeshRenderer::drawVersion());
  // Moving slots freed and taken again pile up; keep the list as long as the scene's.
  return moving_.size() <= 2 * scene_.size() + 64;
}

bool RenderSystem::Draw(Renderer& renderer, World& world, bool newFrame) {
  list_.particles.clear();
  list_.ui.clear();
  // Without a camera only the sky is drawn: skip the scene list it would throw away.
  const bool scene = Camera::main(&world) != nullptr;
  if (scene) {
    PrepareScene(world);
  } else {
    list_.items.clear();
    list_.cull = nullptr;
    // Forces a full rebuild once a camera is back, since the slots no longer match the emptied
    // list.
    sceneValid_ = false;
  }
  particles_.AppendTo(list_);
  // Set only while overlays run, so that drawingRenderer() gives them the renderer this frame goes
  // to.
  drawing_ = &renderer;
  for (auto& [id, overlay] : overlays_) overlay(list_);
  drawing_ = nullptr;

  CameraState camera;
  // Asked again because an overlay may have switched a camera on or off.
  if (Camera* main = Camera::main(&world)) {
    if (!scene) {
      // An overlay turned a camera on: the scene still comes first.
      std::vector<DrawItem> added = std::move(list_.items);
      list_.items.clear();
      PrepareScene(world);
      list_.items.insert(list_.items.end(), added.begin(), added.end());
    }
    camera = main->state();
    warnedNoCamera_ = false;
  } else {
    if (!warnedNoCamera_) log::Warn("no enabled camera: drawing the sky only");
    warnedNoCamera_ = true;
    // Only the overlays' 2D quads survive into a frame without a camera.
    list_.items.clear();
    list_.particles.clear();
    list_.cull = nullptr;
    sceneValid_ = false;
  }
  return renderer.Render(list_, camera, newFrame);
}

int RenderSystem::AddOverlay(std::function<void(DrawList&)> overlay) {
  // Ids only grow and the map is ordered by id, which is what makes overlays run in the order they
  // were added.
  overlays_[nextOverlay_] = std::move(overlay);
  return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
  // An unknown id does nothing. An overlay must not remove itself while it runs, because Draw is
  // still iterating over the map.
  overlays_.erase(id);
}

void RegisterRenderComponents() {
  ComponentRegistry::Get().Register<MeshRenderer>();
  ComponentRegistry::Get().Register<Camera>();
  ComponentRegistry::Get().Register<SceneRenderSettings>();
}

}  // namespace eng
