// Renders the level-sized scene at time T in a hidden 720×1280 window and writes a PNG:
//   SDL_VIDEODRIVER=offscreen render_shot out.png [T]
#include <cstdio>
#include <cstdlib>

#include "LevelScene.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_shot OUT.png [SECONDS]\n");
    return 2;
  }
  const float t = argc > 2 ? std::strtof(argv[2], nullptr) : 4.0f;
  eng::WindowDesc desc;
  desc.hidden = true;
  auto window = eng::Window::Create(desc);
  if (!window) return 1;
  auto renderer = eng::MakeGlRenderer();
  if (!renderer) return 1;
  const glm::ivec2 size = window->drawableSize();
  renderer->SetViewport(size.x, size.y);

  auto& settings = eng::RenderSettings::Get();
  settings.fog = true;
  settings.fogStartDistance = 22.0f;
  settings.fogEndDistance = 60.0f;
  settings.EnableKeyword("DEPTH_ON");

  bench::LevelScene scene;
  eng::DrawList list;
  eng::CameraState cam;
  // Plays every frame up to t because the particles advance one step per Frame call; jumping
  // straight to t would leave out the earlier bursts. Each call refills the list, so only the last
  // frame is drawn.
  for (float s = 0; s <= t; s += 1.0f / 60.0f) cam = scene.Frame(s, list);
  // Fog takes the background colour so that distant tiles fade into it; it has to be set before
  // Render.
  settings.fogColor = cam.backgroundColor;
  renderer->Render(list, cam);
  const auto& st = renderer->lastFrame().stats;
  std::printf("draw calls %d, instances %d, culled %d\n", st.drawCalls, st.instances, st.culled);
  // A failed save gives exit code 1, like a missing window or renderer; bad usage gives 2.
  return renderer->SaveScreenshot(argv[1]) ? 0 : 1;
}
