#pragma once
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/CurrentInstance.h"

namespace eng {

class World;
struct ParsedScene;

/// A scene load in progress. progress runs 0 to 0.9 while loading and stops at 0.9 until
/// allowSceneActivation is true; then the scene activates and progress reaches 1.
struct SceneLoadOperation {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool failed = false;
  bool allowSceneActivation = true;
};

/// Loads scenes by name: from sources added at run time (content packages) first, then the
/// built-in list ("Scenes/<name>" resources). Loading a scene replaces every scene but the one
/// kept across loads.
/// The one the running game uses is SceneManager::Current() (see CurrentInstance).
class SceneManager : public CurrentInstance<SceneManager> {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  SceneManager(SceneManager&&) = delete;
  SceneManager& operator=(SceneManager&&) = delete;

  void SetBuiltInScenes(std::vector<std::string> names) { builtIn_ = std::move(names); }
  const std::vector<std::string>& builtInScenes() const { return builtIn_; }
  bool IsBuiltIn(const std::string& name) const;

  /// Adds a scene served by something else (a content package); `read` returns its text and
  /// must be safe on a worker thread.
  void AddSceneSource(const std::string& name, std::function<std::optional<std::string>()> read);
  void RemoveSceneSource(const std::string& name);
  bool CanLoad(const std::string& name) const;

  /// Loads now. False (and a log line) if the scene is unknown or invalid; the current scene
  /// stays in that case.
  bool LoadScene(const std::string& name);
  /// Loads a scene file from disk (the driver's --scene).
  bool LoadSceneFile(const std::string& path);
  /// Reads and parses on a worker thread; builds and activates on the main thread in Update.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);

  /// Advances pending loads; call once a frame on the main thread.
  void Update();
  /// Simulated-clock runs (headless): Update waits for a load's worker instead of letting
  /// frames go by, so a run ends the same however fast its frames are.
  void SetWaitForLoads(bool wait) { waitForLoads_ = wait; }
  bool loading() const { return !pending_.empty(); }

  const std::string& activeSceneName() const { return activeName_; }

  /// Called after a scene's objects are gone, with its name. Returns an id for the removal.
  int AddSceneUnloadedListener(std::function<void(const std::string&)> fn);
  void RemoveSceneUnloadedListener(int id);
  /// Called after a scene has been activated.
  int AddSceneLoadedListener(std::function<void(const std::string&)> fn);
  void RemoveSceneLoadedListener(int id);

 private:
  struct Pending {
    std::shared_ptr<SceneLoadOperation> op;
    std::future<std::shared_ptr<const ParsedScene>> parse;
    bool built = false;
    std::vector<class GameObject*> roots;
  };
  std::function<std::optional<std::string>()> ReaderFor(const std::string& name) const;
  void Activate(const std::string& name, std::vector<class GameObject*>& roots);
  // Parses `text` (named `source` in errors), builds it and makes it the scene `name`.
  bool LoadText(const std::string& text, const std::string& source, const std::string& name);

  World& world_;
  std::vector<std::string> builtIn_;
  std::map<std::string, std::function<std::optional<std::string>()>> sources_;
  std::vector<Pending> pending_;
  std::string activeName_;
  std::map<int, std::function<void(const std::string&)>> unloaded_, loaded_;
  int nextListener_ = 1;
  bool waitForLoads_ = false;
};

}  // namespace eng
