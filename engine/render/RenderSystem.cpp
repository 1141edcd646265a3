#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
RenderSystem*& CurrentSystem() {
  static RenderSystem* current = nullptr;
  return current;
}
}  // namespace

RenderSystem::RenderSystem(Renderer& renderer) : renderer_(&renderer) {
  previous_ = CurrentSystem();
  CurrentSystem() = this;
}

RenderSystem::~RenderSystem() {
  if (loop_) loop_->Remove(loopHook_);
  if (CurrentSystem() == this) CurrentSystem() = previous_;
}

RenderSystem* RenderSystem::Current() {
  return CurrentSystem();
}

void RenderSystem::Install(FrameLoop& loop) {
  if (loop_) loop_->Remove(loopHook_);
  loop_ = &loop;
  loopHook_ = loop.Add(FrameLoop::Phase::Render, [this] {
    if (World* w = World::Current()) RenderFrame(*w);
  });
}

void RenderSystem::RenderFrame(World& world) {
  // Particles step once per game frame, however often the frame is drawn.
  if (particleFrame_ != Time::frameCount) {
    particleFrame_ = Time::frameCount;
    particles_.Update(Time::deltaTime);
  }
  Draw(*renderer_, world);
  if (!scheduledFile_.empty() && Time::time + 1e-9 >= scheduledAt_) {
    Screenshot(scheduledFile_);
    scheduledFile_.clear();
  }
}

void RenderSystem::RenderFrameWith(Renderer& renderer, World& world) {
  Draw(renderer, world);
}

void RenderSystem::RefreshScene(World& world) {
  if (sceneWorld_ == &world && sceneVersion_ == MeshRenderer::drawVersion()) return;
  scene_.clear();
  for (MeshRenderer* r : MeshRenderer::Live()) {
    if (&r->world() != &world) continue;
    // meshId() and sharedMaterial() may resolve the renderer (moving the version): read them
    // all before taking the version.
    const MeshId mesh = r->meshId();
    if (mesh == kNoMesh) continue;
    scene_.push_back({r->transform(), mesh, r->sharedMaterial().get()});
  }
  sceneWorld_ = &world;
  sceneVersion_ = MeshRenderer::drawVersion();
}

void RenderSystem::AppendScene(World& world, bool front) {
  RefreshScene(world);
  std::vector<DrawItem>& items = list_.items;
  const size_t before = items.size();
  items.reserve(before + scene_.size());
  for (const SceneEntry& e : scene_) {
    items.push_back({e.mesh, e.material, e.transform->localToWorldMatrix()});
  }
  if (front) std::rotate(items.begin(), items.begin() + before, items.end());
}

void RenderSystem::Draw(Renderer& renderer, World& world) {
  list_.Clear();
  // Without a camera only the sky is drawn: skip the scene list it would throw away.
  const bool scene = Camera::main(&world) != nullptr;
  if (scene) AppendScene(world, false);
  particles_.AppendTo(list_);
  for (auto& [id, overlay] : overlays_) overlay(list_);

  CameraState camera;
  if (Camera* main = Camera::main(&world)) {
    // An overlay that turned a camera on still gets the scene, first as always.
    if (!scene) AppendScene(world, true);
    camera = main->state();
    warnedNoCamera_ = false;
  } else {
    if (!warnedNoCamera_) log::Warn("no enabled camera: drawing the sky only");
    warnedNoCamera_ = true;
    list_.items.clear();
    list_.particles.clear();
  }
  renderer.Render(list_, camera);
}

int RenderSystem::AddOverlay(std::function<void(DrawList&)> overlay) {
  overlays_[nextOverlay_] = std::move(overlay);
  return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
  overlays_.erase(id);
}

void RegisterRenderComponents() {
  ComponentRegistry::Get().Register<MeshRenderer>();
  ComponentRegistry::Get().Register<Camera>();
}

}  // namespace eng
