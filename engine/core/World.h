#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CurrentInstance.h"
#include "engine/core/GameObject.h"

namespace eng {

/// The live object tree of a running game: objects grouped in scenes, per-frame dispatch of
/// Start/Update/LateUpdate and timed sequences, and destruction at the end of the frame.
/// The world the running game uses is World::Current() (see CurrentInstance).
class World : public CurrentInstance<World> {
 public:
  static constexpr int kKeptSceneId = 1;  ///< objects kept across scene loads live here

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World(World&&) = delete;
  World& operator=(World&&) = delete;

  /// Creates an active object at the root of the active scene, or under `parent`.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// Deep copy of `original` and its subtree; references inside the copy point into the copy.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  /// The same copy, left detached (no lifecycle has run); Attach it later.
  GameObject* CloneDetached(const GameObject& original);
  /// Destroys at the end of the frame (after render). Nothing of it runs after this call.
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  /// Destroys now, with OnDisable/OnDestroy. Not to be called from inside the object's own code.
  void DestroyImmediate(GameObject* go);
  /// Moves a root object (and its subtree) into the scene that survives scene loads.
  void DontDestroyOnLoad(GameObject* go);

  /// "A/B/C": the root named A (active scene first, then others), then its descendants.
  GameObject* Find(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    for (auto& s : scenes_)
      for (GameObject* r : s.roots)
        if (T* t = r->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  /// Roots of one scene, in sibling order; every scene's when sceneId < 0.
  std::vector<GameObject*> Roots(int sceneId = -1) const;
  size_t objectCount() const { return objectCount_; }

  // Scenes ------------------------------------------------------------------------------------
  struct SceneInfo {
    int id = 0;
    std::string name;
    std::vector<GameObject*> roots;
  };
  int CreateScene(std::string name);
  /// Destroys every object of the scene now and forgets it.
  void UnloadScene(int sceneId);
  int activeSceneId() const { return activeScene_; }
  void SetActiveScene(int sceneId) { activeScene_ = sceneId; }
  const SceneInfo* GetScene(int sceneId) const;
  const SceneInfo* FindScene(std::string_view name) const;
  std::vector<int> SceneIds() const;

  /// Objects built outside the tree (a scene being loaded) and attached later.
  GameObject* CreateDetached(std::string name);
  /// Adds a detached root to a scene and runs the lifecycle of its active part.
  void Attach(GameObject* root, int sceneId);
  /// Frees a detached tree without running any lifecycle.
  void DeleteDetached(GameObject* root);

  /// Templates loaded from prefab files, kept detached for the life of the world.
  GameObject* CachedPrefab(const std::string& path) const;
  void CachePrefab(const std::string& path, GameObject* detachedRoot);
  void ClearPrefabs();

  // Frame phases ------------------------------------------------------------------------------
  /// Start for components that have not started, then Update.
  void Update();
  void LateUpdate();
  /// Steps the timed sequences (after Update, before LateUpdate).
  void StepCoroutines();
  /// Runs the deferred destroys of this frame.
  void FlushDestroys();

  int StartCoroutine(Component& owner, Coroutine c);
  void StopCoroutine(int id);
  void StopCoroutines(const Component& owner);
  size_t coroutineCount() const { return coroutines_.size(); }

  // Used by GameObject/Transform.
  void OnReparented(GameObject& go, bool wasRoot);
  int RootSiblingIndex(const GameObject& go) const;
  void SetRootSiblingIndex(GameObject& go, int index);
  void OnComponentAdded(GameObject& go, Component& c);
  void SetComponentEnabled(Component& c, bool on);
  void ApplyActiveChange(GameObject& go);

 private:
  struct Running {
    int id;
    Component* owner;
    Coroutine::Handle h;
    bool stopped = false;
  };
  SceneInfo* SceneById(int id);
  void RemoveRoot(GameObject& go);
  void MarkAttached(GameObject& root);  // the subtree joins the live tree
  void Activate(GameObject& go);        // Awake/OnEnable over a newly active subtree
  void Deactivate(GameObject& go);      // OnDisable over a newly inactive subtree
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void MarkDestroyed(GameObject& go);
  void DestroyNow(GameObject* go);
  void DeleteTree(GameObject* go);
  bool Resume(Running& r);

  std::vector<SceneInfo> scenes_;
  int activeScene_ = 0;
  int nextSceneId_ = 2;
  size_t objectCount_ = 0;
  // Live components that still want Update / LateUpdate, in enable order; null = removed.
  struct DispatchList {
    std::vector<Component*> items;
    bool dirty = false;
  };
  void AddTo(DispatchList& list, Component& c, size_t& slot);
  void RemoveFrom(DispatchList& list, size_t& slot);
  void Compact(DispatchList& list, size_t Component::*slot);
  DispatchList updating_, lateUpdating_;
  std::vector<Handle<Component>> starting_;  // live components that have not had Start
  // Handles, so that whatever goes before its turn (a queued child of a destroyed parent, an
  // object destroyed at once) simply reads empty.
  std::vector<Handle<GameObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  std::vector<Running> coroutines_;
  int nextCoroutineId_ = 1;
  std::map<std::string, GameObject*> prefabs_;
};

/// Shortcuts on the object's own world.
inline void Destroy(GameObject* go) {
  if (go) go->world().Destroy(go);
}
inline void Destroy(Component* c) {
  if (c) c->world().Destroy(c);
}
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return original.world().Instantiate(original, parent);
}

}  // namespace eng
