// The one JSON format through the scene loader: any bytes as a scene whose prefabs are the
// same bytes (so cycles and self-reference come for free) or a small fixed prefab, and every
// object built dumped as the driver dumps it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
  // The quick reading and the checked one agree on every text: the same refusal, or the same
  // objects.
  auto load = [](const eng::SceneParseResult& parsed, eng::World& world) {
    std::vector<eng::GameObject*> roots;
    std::string dump = parsed.error;
    if (parsed.scene && eng::BuildScene(world, *parsed.scene, roots)) {
      for (eng::GameObject* r : roots) world.Attach(r, world.activeSceneId());
      for (eng::GameObject* r : roots) {
        // The driver prints this: whatever the names hold, it is JSON (and UTF-8).
        const std::string one = eng::DumpObject(*r, true);
        if (!nlohmann::json::accept(one)) __builtin_trap();
        dump += one;
      }
    }
    return dump;
  };
  eng::World world, checkedWorld;
  const std::string quick = load(eng::ParseScene(gInput, "fuzz.json"), world);
  const std::string checked = load(eng::ParseSceneChecked(gInput, "fuzz.json"), checkedWorld);
  if (quick != checked) __builtin_trap();
  (void)eng::LoadPrefab(world, "Self");
  return 0;
}
