// The one JSON format through the scene loader: any bytes as a scene whose prefabs are the
// same bytes (so cycles and self-reference come for free) or a small fixed prefab.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSystem.h"

namespace {

std::string gInput;

bool Init() {
  eng::log::SetConsole(false);
  eng::RegisterRenderComponents();
  eng::PhysicsSystem::RegisterComponents();
  eng::SetTextReader([](std::string_view path) -> std::optional<std::string> {
    if (path == "Fixed") return std::string(R"({"objects":[{"name":"f","children":[{}]}]})");
    return gInput;
  });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Init();
  (void)ready;
  gInput.assign(reinterpret_cast<const char*>(data), size);
  eng::World world;
  std::vector<eng::GameObject*> roots;
  eng::SceneParseResult parsed = eng::ParseScene(gInput, "fuzz.json");
  if (parsed.scene && eng::BuildScene(world, *parsed.scene, roots)) {
    for (eng::GameObject* r : roots) world.Attach(r, world.activeSceneId());
    if (!roots.empty()) (void)eng::DumpObject(*roots.front(), true);
  }
  (void)eng::LoadPrefab(world, "Self");
  return 0;
}
