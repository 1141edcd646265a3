#include "engine/render/RenderSystem.h"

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
  list_.Clear();
  for (MeshRenderer* r : MeshRenderer::Live()) {
    if (&r->world() != &world) continue;
    const MeshId mesh = r->meshId();
    if (mesh == kNoMesh) continue;
    list_.items.push_back({mesh, r->sharedMaterial().get(), r->transform()->localToWorldMatrix()});
  }
  particles_.Update(Time::deltaTime);
  particles_.AppendTo(list_);
  for (auto& [id, overlay] : overlays_) overlay(list_);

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
  renderer_->Render(list_, camera);
  if (!scheduledFile_.empty() && Time::time + 1e-9 >= scheduledAt_) {
    Screenshot(scheduledFile_);
    scheduledFile_.clear();
  }
}

void RenderSystem::ScheduleScreenshot(std::filesystem::path file, double seconds) {
  scheduledFile_ = std::move(file);
  scheduledAt_ = seconds;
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
