// The window loop on the level-sized scene: input, draw, present under the frame cap. A tap
// or Space throws a burst at the line's head; Escape quits.
//   render_play [--frames N] [--screenshot FILE --at SECONDS] [--fps N]
// Under SDL_VIDEODRIVER=offscreen it runs with no display (give --frames).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LevelScene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

int main(int argc, char** argv) {
  int frames = -1, fps = 60;
  std::string shot;
  float shotAt = 4.0f;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
    if (!std::strcmp(argv[i], "--at")) shotAt = std::strtof(argv[i + 1], nullptr);
    if (!std::strcmp(argv[i], "--fps")) fps = std::atoi(argv[i + 1]);
  }
  eng::WindowDesc desc;
  desc.title = "render_play";
  desc.maxFps = fps;
  auto window = eng::Window::Create(desc);
  auto renderer = window ? eng::MakeGlRenderer() : nullptr;
  if (!renderer) return 1;

  auto& settings = eng::RenderSettings::Get();
  settings.fog = true;
  settings.fogStartDistance = 22.0f;
  settings.fogEndDistance = 60.0f;
  settings.EnableKeyword("DEPTH_ON");

  bench::LevelScene scene;
  eng::DrawList list;
  eng::Input input;
  const auto start = std::chrono::steady_clock::now();
  int frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    input.BeginFrame();
    window->PollEvents(input);
    if (input.quitRequested() || input.keyDown(eng::Key::Escape)) break;
    const float t = frame / 60.0f;  // fixed step: the same frames every run
    if (input.pointerDown() || input.keyDown(eng::Key::Space)) {
      eng::ParticleBurst burst;
      burst.position = scene.path[std::min<size_t>(size_t(t * 10), scene.path.size() - 1)] +
                       glm::vec3(0, 1.2f, 0);
      burst.speed = 6.0f;
      burst.upward = 0.8f;
      scene.particles.Emit(burst);
    }
    const glm::ivec2 size = window->drawableSize();
    renderer->SetViewport(size.x, size.y);
    const eng::CameraState cam = scene.Frame(t, list);
    settings.fogColor = cam.backgroundColor;
    renderer->Render(list, cam);
    if (!shot.empty() && t >= shotAt) {
      renderer->SaveScreenshot(shot);
      shot.clear();
    }
    window->Present();
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d frames in %.2f s (%.1f fps), %d draw calls a frame\n", frame, s, frame / s,
              renderer->lastFrame().stats.drawCalls);
  return 0;
}
