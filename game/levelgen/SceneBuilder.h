#pragma once
// The scene a level is written into: objects numbered in the order they are made, each with
// its transform, components and children, written out in the scene file's key order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/levelgen/ScriptJson.h"

namespace vireon::levelgen {

struct SceneNode {
  int id = 0;
  std::string name;
  std::optional<std::vector<double>> position;  ///< written rounded to 5 decimals
  Json rotation;                                ///< null when the object has none
  Json scale;
  std::string tag;
  bool active = true;
  bool isStatic = false;
  std::vector<Json> components;
  std::vector<SceneNode*> children;
  bool hasChildren = false;  ///< written even when emptied again

  void Add(SceneNode* child) {
    children.push_back(child);
    hasChildren = true;
  }
  /// The first component of `type`, nullptr without one.
  Json* Component(const std::string& type);
};

struct ObjectDef {
  std::optional<std::vector<double>> position;
  Json scale, rotation;
  std::vector<Json> components;
  std::vector<SceneNode*> children;
  std::string tag;
  bool active = true;
  bool isStatic = false;
  SceneNode* parent = nullptr;
};

class SceneBuilder {
 public:
  /// A new object with the next id; added to def.parent's children when given.
  SceneNode* Obj(const std::string& name, ObjectDef def);
  /// Adds `node` to the scene's top level.
  SceneNode* Root(SceneNode* node);
  const std::vector<SceneNode*>& roots() const { return roots_; }
  /// {"objects": [...]}.
  Json ToJson() const;
  static Json NodeJson(const SceneNode& node);

 private:
  std::vector<std::unique_ptr<SceneNode>> nodes_;
  std::vector<SceneNode*> roots_;
  int nextId_ = 1;
};

/// Small builders of the components most objects carry.
Json Mesh(const std::string& name, const std::string& material = "", const Json& color = nullptr);
Json Box(const Json& size = nullptr, bool trigger = false, const Json& center = nullptr);
Json Vec(std::initializer_list<double> v);

}  // namespace vireon::levelgen
