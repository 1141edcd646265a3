/*
 * Brings scenes into the world in stages: read the text, parse it, build detached roots, then let
 * Activate swap them in for the old scenes. Direct loads run all of this inside the call. An async
 * load reads and parses on a worker, and Update later builds and activates on its caller's thread,
 * working through pending_ from the front. The swap comes last, so a load that fails earlier
 * leaves the current scene in place.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace eng {
SceneManager::SceneManager(World& world) : world_(world) {}

// Roots built but not yet activated belong to no scene, so they are deleted here. The valid() test
// is needed because Update's get() empties the future, and waiting on an empty one is undefined.
SceneManager::~SceneManager() {
  for (auto& p : pending_) {
    if (p.parse.valid()) p.parse.wait();
    for (GameObject* r : p.roots) world_.DeleteDetached(r);
  }
}

bool SceneManager::IsBuiltIn(const std::string& name) const {
  return std::find(builtIn_.begin(), builtIn_.end(), name) != builtIn_.end();
}

void SceneManager::AddSceneSource(const std::string& name,
                                  std::function<std::optional<std::string>()> read) {
  sources_[name] = std::move(read);
}

void SceneManager::RemoveSceneSource(const std::string& name) {
  sources_.erase(name);
}

bool SceneManager::CanLoad(const std::string& name) const {
  return sources_.count(name) || IsBuiltIn(name);
}

// Returns a copy, so a load under way keeps its reader after RemoveSceneSource. An added source
// hides a built-in scene of the same name; an empty function means the name is unknown.
std::function<std::optional<std::string>()> SceneManager::ReaderFor(const std::string& name) const {
  if (auto it = sources_.find(name); it != sources_.end()) return it->second;
  if (IsBuiltIn(name)) return [name] { return ReadResourceText("Scenes/" + name); };
  return {};
}

void SceneManager::Activate(const std::string& name, std::vector<GameObject*>& roots) {
  // Replace every loaded scene except the kept one.
  std::vector<std::pair<int, std::string>> old;
  // Ids and names are copied first: unloading changes the world's scenes, and the listeners need
  // each name after its scene is gone.
  for (int id : world_.SceneIds())
    if (id != World::kKeptSceneId) old.emplace_back(id, world_.GetScene(id)->name);
  const int sceneId = world_.CreateScene(name);
  world_.SetActiveScene(sceneId);
  for (auto& [id, oldName] : old) {
    world_.UnloadScene(id);
    // Looping over a copy lets a listener add or remove listeners; one removed meanwhile is still
    // called this time.
    auto listeners = unloaded_;
    for (auto& [lid, fn] : listeners) fn(oldName);
  }
  world_.SetActiveScene(sceneId);
  activeName_ = name;
  for (GameObject* r : roots) world_.Attach(r, sceneId);
  roots.clear();
  auto listeners = loaded_;
  for (auto& [lid, fn] : listeners) fn(name);
}

bool SceneManager::LoadScene(const std::string& name) {
  auto read = ReaderFor(name);
  if (!read) {
    log::Error("scene '{}' is not in the build and no package provides it", name);
    return false;
  }
  auto text = read();
  if (!text) {
    log::Error("scene '{}' could not be read", name);
    return false;
  }
  return LoadText(*text, "Scenes/" + name, name);
}

bool SceneManager::LoadSceneFile(const std::string& path) {
  auto text = Files::ReadFile(path);
  if (!text) {
    log::Error("scene file '{}' could not be read", path);
    return false;
  }
  std::string name = path;
  // "levels/Cave.v2.json" gives "Cave.v2": the folders and the last extension go.
  if (auto slash = name.find_last_of('/'); slash != std::string::npos)
    name = name.substr(slash + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  return LoadText(*text, path, name);
}

bool SceneManager::LoadText(const std::string& text, const std::string& source,
                            const std::string& name) {
  SceneParseResult parsed = ParseScene(text, source);
  if (!parsed.scene) {
    log::Error("scene load failed: {}", parsed.error);
    return false;
  }
  std::vector<GameObject*> roots;
  if (!BuildScene(world_, *parsed.scene, roots)) return false;
  Activate(name, roots);
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = name;
  auto read = ReaderFor(name);
  if (!read) {
    log::Error("scene '{}' is not in the build and no package provides it", name);
    // An unknown name is never queued, so the caller gets an operation that is already done and
    // must check failed too.
    op->failed = true;
    op->isDone = true;
    return op;
  }
  Pending p;
  p.op = op;
  // A deferred task would never report ready to the zero-second poll in Update, hence
  // launch::async.
  p.parse = std::async(std::launch::async, [read, name]() -> std::shared_ptr<const ParsedScene> {
    auto text = read();
    if (!text) {
      log::Error("scene '{}' could not be read", name);
      return nullptr;
    }
    SceneParseResult parsed = ParseScene(*text, "Scenes/" + name);
    if (!parsed.scene) log::Error("scene load failed: {}", parsed.error);
    return parsed.scene;
  });
  pending_.push_back(std::move(p));
  return op;
}

void SceneManager::Update() {
  // One load at a time, in the order asked.
  while (!pending_.empty()) {
    Pending& p = pending_.front();
    if (!p.built) {
      if (waitForLoads_) p.parse.wait();
      if (p.parse.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        p.op->progress = std::max(p.op->progress, 0.1f);
        return;
      }
      auto scene = p.parse.get();
      if (!scene || !BuildScene(world_, *scene, p.roots)) {
        p.op->failed = true;
        p.op->isDone = true;
        pending_.erase(pending_.begin());
        continue;
      }
      p.built = true;
      p.op->progress = 0.9f;
    }
    // A load held here also holds back those queued behind it. The built flag keeps the next call
    // from using the spent future again.
    if (!p.op->allowSceneActivation) return;
    Activate(p.op->sceneName, p.roots);
    p.op->progress = 1.0f;
    p.op->isDone = true;
    pending_.erase(pending_.begin());
  }
}

// Both listener maps draw ids from one counter, so an id is never in both.
int SceneManager::AddSceneUnloadedListener(std::function<void(const std::string&)> fn) {
  unloaded_[nextListener_] = std::move(fn);
  return nextListener_++;
}
void SceneManager::RemoveSceneUnloadedListener(int id) {
  unloaded_.erase(id);
}
int SceneManager::AddSceneLoadedListener(std::function<void(const std::string&)> fn) {
  loaded_[nextListener_] = std::move(fn);
  return nextListener_++;
}
void SceneManager::RemoveSceneLoadedListener(int id) {
  loaded_.erase(id);
}

}  // namespace eng
