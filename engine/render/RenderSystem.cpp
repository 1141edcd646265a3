#include "engine/render/RenderSystem.h"

#include "engine/render/SceneRenderSettings.h"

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
RenderSystem::RenderSystem(Renderer& renderer) : renderer_(&renderer) {}

RenderSystem::~RenderSystem() {
  if (loop_) loop_->Remove(loopHook_);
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

void RenderSystem::PrepareScene(World& world) {
  std::vector<DrawItem>& items = list_.items;
  if (sceneValid_ && sceneWorld_ == &world && sceneVersion_ == MeshRenderer::drawVersion()) {
    items.resize(scene_.size());  // drops what overlays added last frame
    if (sceneStaticMoves_ != Transform::staticMoves()) {
      sceneStaticMoves_ = Transform::staticMoves();
      for (size_t i = 0; i < scene_.size(); ++i)
        items[i].model = scene_[i].transform->localToWorldMatrix();
    } else {
      for (uint32_t i : moving_) items[i].model = scene_[i].transform->localToWorldMatrix();
    }
    return;
  }
  items.clear();
  scene_.clear();
  moving_.clear();
  for (MeshRenderer* r : MeshRenderer::Live()) {
    if (&r->world() != &world) continue;
    const MeshId mesh = r->meshId();
    if (mesh == kNoMesh) continue;
    const Transform* t = r->transform();
    const bool fixed = t->gameObject().isStatic;
    if (!fixed) moving_.push_back(static_cast<uint32_t>(scene_.size()));
    scene_.push_back({t, fixed});
    items.push_back({mesh, r->sharedMaterial().get(), t->localToWorldMatrix()});
  }
  // meshId() and sharedMaterial() may resolve a renderer (moving the version): take it after.
  sceneValid_ = true;
  sceneWorld_ = &world;
  sceneVersion_ = MeshRenderer::drawVersion();
  sceneStaticMoves_ = Transform::staticMoves();
}

void RenderSystem::Draw(Renderer& renderer, World& world) {
  list_.particles.clear();
  list_.ui.clear();
  // Without a camera only the sky is drawn: skip the scene list it would throw away.
  const bool scene = Camera::main(&world) != nullptr;
  if (scene) {
    PrepareScene(world);
  } else {
    list_.items.clear();
    sceneValid_ = false;
  }
  particles_.AppendTo(list_);
  drawing_ = &renderer;
  for (auto& [id, overlay] : overlays_) overlay(list_);
  drawing_ = nullptr;

  CameraState camera;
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
    list_.items.clear();
    list_.particles.clear();
    sceneValid_ = false;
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
  ComponentRegistry::Get().Register<SceneRenderSettings>();
}

}  // namespace eng
