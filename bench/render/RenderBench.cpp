// Frame cost of a level-sized scene (3,000 tiles, walls, decorations, the line and its tail)
// at 720×1280. The GL case needs a context: run with SDL_VIDEODRIVER=offscreen on a machine
// without a display. Counters: median_ms (per frame, GPU work finished), draw_calls.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "LevelScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

void Configure() {
  auto& s = eng::RenderSettings::Get();
  s.fog = true;
  s.fogStartDistance = 22.0f;
  s.fogEndDistance = 60.0f;
  s.EnableKeyword("DEPTH_ON");
}

// Arg 0: the follow camera of a run. Arg 1: a camera far above the start that sees most of
// the level at once (no culling help), the worst case for vertex work.
void RunFrames(benchmark::State& state, eng::Renderer& renderer, bool finish) {
  const bool overview = state.range(0) == 1;
  Configure();
  bench::LevelScene scene;
  eng::DrawList list;
  std::vector<double> ms;
  float t = 0.0f;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    eng::CameraState cam = scene.Frame(t, list);
    if (overview) {
      cam.position = glm::vec3(-150, 420, -150);
      cam.rotation =
          glm::quatLookAtLH(glm::normalize(glm::vec3(420, -420, 420)), glm::vec3(0, 1, 0));
      cam.farClip = 2000.0f;
      eng::RenderSettings::Get().fog = false;
    }
    renderer.Render(list, cam);
    if (finish) glFinish();  // count the GPU's (llvmpipe's) work, not just the submission
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    t += 1.0f / 60.0f;
  }
  std::sort(ms.begin(), ms.end());
  const auto& stats = renderer.lastFrame().stats;
  state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["instances"] = stats.instances;
  state.counters["items"] = double(stats.instances + stats.culled);
}

void BM_LevelFrameGl(benchmark::State& state) {
  eng::WindowDesc desc;
  desc.hidden = true;
  desc.vsync = false;
  desc.maxFps = 0;
  auto window = eng::Window::Create(desc);
  auto renderer = window ? eng::MakeGlRenderer() : nullptr;
  if (!renderer) {
    state.SkipWithError("no GL context (try SDL_VIDEODRIVER=offscreen)");
    return;
  }
  const glm::ivec2 size = window->drawableSize();
  renderer->SetViewport(size.x, size.y);
  RunFrames(state, *renderer, true);
  renderer.reset();
}
BENCHMARK(BM_LevelFrameGl)->Unit(benchmark::kMillisecond)->Iterations(300)->Arg(0)->Arg(1);

void BM_LevelFrameNull(benchmark::State& state) {
  auto renderer = eng::MakeNullRenderer();
  renderer->SetViewport(720, 1280);
  RunFrames(state, *renderer, false);
}
BENCHMARK(BM_LevelFrameNull)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// The same scene as scene objects: what the render system adds on top (walking the live
// renderers, reading transforms and materials) with the null backend.
void BM_WorldFrameNull(benchmark::State& state) {
  Configure();
  eng::RegisterRenderComponents();
  bench::LevelScene scene;
  eng::World world;
  for (const eng::DrawItem& item : scene.statics) {
    eng::GameObject* go = world.CreateObject("Tile");
    go->transform().SetPosition(glm::vec3(item.model[3]));
    go->transform().SetLocalScale({glm::length(glm::vec3(item.model[0])),
                                   glm::length(glm::vec3(item.model[1])),
                                   glm::length(glm::vec3(item.model[2]))});
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->SetMesh(eng::MeshLibrary::Get().name(item.mesh));
    for (const auto& m : scene.materials)
      if (m.get() == item.material) r->SetSharedMaterial(m);
  }
  eng::DrawList list;
  const eng::CameraState cs = scene.Frame(4.0f, list);
  eng::GameObject* camObj = world.CreateObject("MainCamera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition(cs.position);
  camObj->transform().SetRotation(cs.rotation);
  camObj->AddComponent<eng::Camera>();
  auto renderer = eng::MakeNullRenderer();
  eng::RenderSystem system(*renderer);
  for (auto _ : state) system.RenderFrame(world);
  state.counters["draw_calls"] = renderer->lastFrame().stats.drawCalls;
  state.counters["objects"] = double(world.objectCount());
}
BENCHMARK(BM_WorldFrameNull)->Unit(benchmark::kMillisecond);

}  // namespace
