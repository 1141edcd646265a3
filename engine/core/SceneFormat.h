#pragma once
// Scenes, prefabs and panel templates share one JSON format:
//   {"objects": [ {"id": 1, "name": "Line", "tag": "Player", "active": true, "static": false,
//     "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1], "prefab": "Tiles/Floor",
//     "components": [ {"type": "BoxCollider", "size": [1,1,1], "target": 7} ],
//     "children": [ ... ] } ]}
// Positions, rotations (Euler degrees, or a quaternion [x,y,z,w]) and scales are local.
// A field holding a reference names the target object's "id"; resources are named by path.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Component;
class GameObject;
class World;

struct ParsedScene;  // parsed JSON, opaque so that headers stay light

struct SceneParseResult {
  std::shared_ptr<const ParsedScene> scene;  ///< null on failure
  std::string error;                         ///< "file: place: what" on failure
};

/// Parses scene text; safe on any thread.
SceneParseResult ParseScene(std::string_view text, std::string_view source);
/// The same result read the slow, checked way only (what ParseScene falls back to when its
/// quick reading refuses a text): tests hold the two to the same outcome.
SceneParseResult ParseSceneChecked(std::string_view text, std::string_view source);

/// Builds the parsed objects as detached roots of `world` (no lifecycle has run). On failure
/// logs one line naming the file and the place, builds nothing and returns false.
bool BuildScene(World& world, const ParsedScene& scene, std::vector<GameObject*>& roots);

/// Parse + build + attach to the active scene in one go (tests, small files). The first root.
GameObject* LoadObjectsFromText(World& world, std::string_view text, std::string_view source,
                                std::vector<GameObject*>* allRoots = nullptr);

/// The prefab at a resource path ("Skin/prefab/skin_Cat"): a detached template kept for the
/// life of `world`; copy it with Instantiate. nullptr (and a log line) if missing or invalid.
GameObject* LoadPrefab(World& world, std::string_view path);
/// One object as JSON text for the driver: name, tag, active flags, world and local pose,
/// components with their fields, children's names (and their dumps when `recursive`).
std::string DumpObject(const GameObject& go, bool recursive = false);
/// A component's declared fields (its Fields list) as a JSON object text, as DumpObject shows
/// them: the base of every hand-made dump, so a new field is declared once.
std::string DumpFields(const Component& c);

}  // namespace eng
