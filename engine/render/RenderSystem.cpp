#include "engine/render/RenderSystem.h"

#include "engine/render/SceneRenderSettings.h"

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

void RenderSystem::Draw(Renderer& renderer, World& world) {
  list_.Clear();
  for (MeshRenderer* r : MeshRenderer::Live()) {
    if (&r->world() != &world) continue;
    const MeshId mesh = r->meshId();
    if (mesh == kNoMesh) continue;
    list_.items.push_back({mesh, r->sharedMaterial().get(), r->transform()->localToWorldMatrix()});
  }
  particles_.AppendTo(list_);
  drawing_ = &renderer;
  for (auto& [id, overlay] : overlays_) overlay(list_);
  drawing_ = nullptr;

  CameraState camera;
  if (Camera* main = Camera::main(&world)) {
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
  ComponentRegistry::Get().Register<SceneRenderSettings>();
}

}  // namespace eng
